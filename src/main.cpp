#include "cli/entry.hpp"
#include "requests/script_process.hpp"

int main(int argc, char** argv) {
  zenip::requests::serve_script_process(argc, argv);  // ends here when started to run one request script
  return zenip::cli::run_entry(argc, argv);
}
