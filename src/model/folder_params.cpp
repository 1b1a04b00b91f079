/*
 * Names the keys of the folder undo request and of a folder step's answer. `undo` is left out when
 * a step has no token, while counts of 0 are still written.
 */
#include "model/folder_params.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<FolderUndoParams>) {
  static const Struct s = structure("FolderUndoParams", {field<&FolderUndoParams::token>("token")});
  return s;
}

const Struct& describe(Tag<FolderResult>) {
  using R = FolderResult;
  static const Struct s = structure("FolderResult", {
      field<&R::folder>("folder"),
      field<&R::title>("title"),
      field<&R::pages>("pages"),
      field<&R::links>("links"),
      field<&R::threads>("threads"),
      field<&R::undo>("undo", omit_absent),
  });
  return s;
}

}  // namespace zenip::model
