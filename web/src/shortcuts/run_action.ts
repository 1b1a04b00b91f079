// What each action of the shortcuts does where it is pressed; false when it has nothing
// to act on there (no book shown, no editor with the caret, no review), so the key keeps
// whatever else it means.
import { turnBlockAtCaret, turnBlockIntoPage } from "../editing/page_editor";
import type { TurnKind } from "../editing/turn_into";
import { reviewFindFile, reviewStep } from "../reviews/review_places";
import type { BookScreen } from "../views/book";
import { copyBlockLink } from "./block_link";
import { focusViewsOn } from "./bindings";
import type { ShortcutAction } from "./catalogue";
import { setFocusView } from "./focus_views";
import { toggleUi } from "./hide_ui";
import { pick } from "../comments/pick";

export interface ShortcutHost {
  // The book shown now, when one is.
  screen(): BookScreen | undefined;
  reopenTab(): boolean;
}

const turns: Partial<Record<ShortcutAction, TurnKind>> = {
  turn_into_text: "text",
  turn_into_heading_1: "heading_1",
  turn_into_heading_2: "heading_2",
  turn_into_heading_3: "heading_3",
  turn_into_task: "task",
  turn_into_bullet: "bullet",
  turn_into_numbered: "numbered",
  turn_into_toggle: "toggle",
  turn_into_code: "code",
};

export function runAction(action: ShortcutAction, host: ShortcutHost): boolean {
  const turn = turns[action];
  if (turn !== undefined) return turnBlockAtCaret(turn);
  const screen = host.screen();
  switch (action) {
    case "pick":
      pick();
      return true;
    case "reopen_tab":
      return host.reopenTab();
    case "review_next":
      return reviewStep(1);
    case "review_previous":
      return reviewStep(-1);
    case "review_find_file":
      return reviewFindFile();
    case "move_page":
      return screen?.moveOpenPage() ?? false;
    case "reveal_page":
      return screen?.revealInList() ?? false;
    case "copy_block_link": {
      const page = screen?.currentPage;
      return screen !== undefined && page !== undefined && copyBlockLink(screen.document, page, screen.shownBlocks());
    }
    case "turn_into_page":
      return turnBlockIntoPage();
    case "hide_ui":
      toggleUi();
      return true;
    case "focus_all":
      return focusViewsOn() && setFocusView("all");
    case "focus_conversation":
      return focusViewsOn() && setFocusView("conversation");
    case "focus_code":
      return focusViewsOn() && setFocusView("code");
    default:
      return false;
  }
}
