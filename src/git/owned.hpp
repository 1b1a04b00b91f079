#pragma once
// Owning pointers for libgit2's objects, each freed by the library's own free
// function. Only the built-in reader's and writer's sources include this header, so
// libgit2's header stays in them.
#include <git2.h>

#include <memory>

namespace zenip::git {

template <class T, void (*Free)(T*)>
struct LibraryFree {
  void operator()(T* object) const { Free(object); }
};

template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, LibraryFree<T, Free>>;

using OwnedBlob = Owned<git_blob, git_blob_free>;
using OwnedCommit = Owned<git_commit, git_commit_free>;
using OwnedConfig = Owned<git_config, git_config_free>;
using OwnedDiff = Owned<git_diff, git_diff_free>;
using OwnedIndex = Owned<git_index, git_index_free>;
using OwnedObject = Owned<git_object, git_object_free>;
using OwnedOdb = Owned<git_odb, git_odb_free>;
using OwnedReference = Owned<git_reference, git_reference_free>;
using OwnedRepository = Owned<git_repository, git_repository_free>;
using OwnedSignature = Owned<git_signature, git_signature_free>;
using OwnedStatusList = Owned<git_status_list, git_status_list_free>;
using OwnedTree = Owned<git_tree, git_tree_free>;
using OwnedTreeBuilder = Owned<git_treebuilder, git_treebuilder_free>;
using OwnedTreeEntry = Owned<git_tree_entry, git_tree_entry_free>;
using OwnedWalk = Owned<git_revwalk, git_revwalk_free>;

}  // namespace zenip::git
