#include "cli/entry.hpp"

int main(int argc, char** argv) { return zenip::cli::run_entry(argc, argv); }
