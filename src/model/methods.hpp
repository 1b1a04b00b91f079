/*
 * Declares the method catalogue as compile-time constants that need almost none of the record
 * headers. Each entry names its records as types, for checks at compile time, and stores them a
 * second time as pointers to `record_codec` functions, for code that holds a plain Method at run
 * time. Those functions are defined in methods.cpp, so a unit that includes this header can name,
 * pass and compare entries while the records stay incomplete. The address of an entry is its
 * identity: `find_method` returns it and `in_catalogue` compares it.
 */
#pragma once
// The catalogue of methods: every method the server answers, declared once, with its
// family (the method family of the server that registers its handler), who may call
// it, its parameter record and its result record. The server's dispatcher takes its
// rows against these entries and refuses any other (a test finds the two lists
// equal); the command line names the method of a request by its entry and builds its
// parameters as the entry's record (cli/request_params.hpp, checked when it compiles); the
// human-only rules read `caller`; the pages' types are generated from the records
// (tools/web_types.cpp).
//
//   table.add(methods::session_title, handler);                       // src/server/sessions
//   request_params(methods::session_title, model::TitleParams{...});  // src/cli
//
// An entry's parameter record is what its handler reads from the request's params;
// NoParams says the handler never looks at them. Its result record is what the handler
// writes as its answer: every method has one (a test holds each entry to it), so the
// pages' type of every answer comes from the record the server writes.
//
// A new method adds one entry here, in its family's block, and its line to all_methods
// (methods.cpp), which the dispatcher checks a row against: an entry left out there is
// refused its row, and the dispatcher's test names it. Its name is then on the wire
// exactly as written.
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/http_cli_answer.hpp"

namespace zenip::model {
// Forward declarations suffice from here on, because an entry uses its records only as template
// arguments and never creates or reads one. Code that builds a `model::AgentAddParams`, say, needs
// that record's full definition too. A new record needs a declaration here and its definition
// included in methods.cpp, where its codec is instantiated; naming an undeclared type in an entry
// does not compile.
struct AgentTools;
struct CheckAnswer;
struct IntegrationList;
struct IntegrationsAnswer;
struct SettingEntry;
struct SettingsOverview;
struct SetupReport;
// These two come before the alias below because it names them. The alias does not instantiate the
// variant, so incomplete alternatives will do here; creating or visiting a GitCheckAnswer needs
// both definitions.
struct GitChosen;
struct GitRefused;
using GitCheckAnswer = std::variant<GitChosen, GitRefused>;
struct ActivityParams;
struct ActivityKept;
struct AgentAddParams;
struct AgentAddResult;
struct AgentAssignResult;
struct AgentForwardResult;
struct AgentHookResult;
struct AgentListResult;
struct AgentRemoveResult;
struct AgentScreenResult;
struct AgentUnansweredResult;
struct AgentListParams;
struct AgentRemoveParams;
struct AgentStartParams;
struct AgentStartResult;
struct AssignParams;
struct AttachParams;
struct Attachment;
struct AutoResolveParams;
struct BlockUpdateParams;
struct BookReport;
struct BranchList;
struct BriefParams;
struct CheckInsParams;
struct ClockAdvanceParams;
struct ClockResult;
struct CommentAddParams;
struct CommentContextParams;
struct CommentEditParams;
struct CommentListParams;
struct CommentReplyParams;
struct CommentSeenParams;
struct DeliverResult;
struct EventsWaitResult;
struct FormatEntry;
struct PermissionAskResult;
struct PermissionListResult;
struct PermissionRequestResult;
struct QuestionsAnswerResult;
struct QuestionsDraftResult;
struct QuestionsMessageClosed;
struct QuestionsOpenResult;
struct QuestionsPageClosed;
struct QuestionsPlaceResult;
struct QuestionsReadResult;
struct QuestionsSendResult;
struct ReviewDoneResult;
struct ReviewOpenResult;
struct ReviewReadResult;
struct ReviewScope;
struct ReviewShowResult;
struct ReviewSubmitResult;
struct ReviewTextResult;
struct SearchResult;
struct ExportResult;
struct ExtensionPaired;
struct ExtensionStatus;
struct Comment;
struct CommentResult;
struct CommentMessageResult;
struct CommentSeenResult;
struct BlockSourceResult;
struct CommentTitleParams;
struct ControlParams;
struct ControlsParams;
struct ControlResult;
struct ControlsResult;
struct CreateParams;
struct DeliverParams;
struct DetachParams;
struct DiagramReworkParams;
struct DiagramSaveParams;
struct DisableParams;
struct DiscardParams;
struct DocumentGetParams;
struct DocumentCloseResult;
struct DocumentKept;
struct DocumentListParams;
struct DocumentOpenParams;
struct DocumentStartParams;
struct DocumentView;
struct EditorEntry;
struct EditorInfoParams;
struct EditorOpenParams;
struct EmbedFillParams;
struct EmbedTarget;
struct EmbedTargetParams;
struct EnableParams;
struct End;
struct EventsWaitParams;
struct ExportParams;
struct FavoriteParams;
struct FavoritesOrderParams;
struct FilePeek;
struct FolderCreateParams;
struct FolderFacts;
struct FolderFavoriteParams;
struct FolderListing;
struct FolderMoveParams;
struct FolderNameParams;
struct FolderResult;
struct FolderTargetParams;
struct FolderTitleParams;
struct FolderUndoParams;
struct FoldsParams;
struct ForwardParams;
struct GetParams;
struct GitCheckParams;
struct IntegrationCheckParams;
struct GithubAskParams;
struct GithubHeadParams;
struct GithubPullParams;
struct GithubPreview;
struct GithubRemoved;
struct GithubAsked;
struct GithubDraft;
struct GithubHead;
struct GuideParams;
struct GuideStart;
struct HandBackParams;
struct HookParams;
struct HttpCliParams;
struct HttpCookieDeleteParams;
struct HttpEnvListing;
struct HttpGlobalSetParams;
struct HttpPlaceParams;
struct HttpRunParams;
struct HttpRunResult;
struct HttpSendParams;
struct HttpWriteParams;
struct HttpWriteResult;
struct LinkKinds;
struct LinkKindsParams;
struct LinkPeek;
struct LiveMessageBlock;
struct LogParams;
struct MessageBlockUpdateParams;
struct MessageBlocksParams;
struct PageBrowseParams;
struct PageBrowseResult;
struct PageCreateParams;
struct PageEditResult;
struct PageFacts;
struct PageFavoriteParams;
struct PageFileParams;
struct PageGetParams;
struct PageImageCopyParams;
struct PageLinkParams;
struct PageLinkResult;
struct PageMoveParams;
struct PagePropertyParams;
struct PageResult;
struct PageSaveParams;
struct PageSubpageParams;
struct PageSubpageUndoParams;
struct PageTargetParams;
struct PageTemplateParams;
struct PageTitleParams;
struct PageUndoParams;
struct PageView;
struct PageUnlinkParams;
struct PeekBranchesParams;
struct PeekBrowseParams;
struct PeekFileParams;
struct PeekLinkParams;
struct PeekSwitchParams;
struct PermissionAskParams;
struct PermissionDecideParams;
struct PermissionListParams;
struct PlaceParams;
struct PluginListParams;
struct PluginListing;
struct PluginPreviewParams;
struct PluginRender;
struct ProbeParams;
struct ProbeResult;
struct ProductsParams;
struct ProductsResult;
struct ProgressShowParams;
struct ProgressLogPage;
struct ProgressRunAnswer;
struct ProgressShown;
struct ProgressStarted;
struct ProgressUpdateAnswer;
struct PullParams;
struct PullStatus;
struct QuestionsAnswerParams;
struct QuestionsCloseParams;
struct QuestionsDismissParams;
struct QuestionsDraftParams;
struct QuestionsOpenParams;
struct QuestionsReadParams;
struct QuestionsSendParams;
struct QueueMoveParams;
struct QueueShowParams;
struct QueueMoveResult;
struct QueueShowResult;
struct ReadingParams;
struct RenderedMessage;
struct Report;
struct ResolveParams;
struct ResourceEditParams;
struct ResourceEdited;
struct ResourceTargetParams;
struct ResourceText;
struct ResourceWriteParams;
struct RevealedFile;
struct RevealParams;
struct RevealResult;
struct SaveResult;
struct SavedPicture;
struct ReviewFileParams;
struct ReviewParams;
struct ScreenParams;
struct SearchParams;
struct SectionMoveParams;
struct SessionAttachParams;
struct SessionCreateParams;
struct SessionListParams;
struct SessionResult;
struct SetParams;
struct ShowResult;
struct Start;
struct StartCancelled;
struct StartPlaces;
struct StatusAnswer;
struct StepParams;
struct StopParams;
struct StopResult;
struct SubmitParams;
struct SwitchParams;
struct TargetParams;
struct TaskCheckParams;
struct TitleParams;
struct TransitionFinished;
struct TransitionStatus;
struct TrustParams;
struct TrustedFolder;
struct UiShowParams;
struct UiUrlParams;
struct UiUrlResult;
struct UnansweredParams;
struct UnfurlParams;
struct UnfurlResult;
struct UpdateParams;
struct ValidateParams;
struct WatchAddParams;
struct WatchListParams;
struct WatchRemoveParams;
struct WatchAddResult;
struct WatchListResult;
struct WatchRemoveResult;
struct WithdrawParams;
// Read beside the method's own parameters by progress.start, progress.step, progress.end and
// progress.show. It is the third template argument of those four entries and ends up in
// `also_reads`.
struct Who;
namespace dictation {
// The nesting has to match the definitions: a CleanParams declared directly in `model` would be a
// different type from `dictation::CleanParams`, and defining the one would leave the other
// incomplete.
struct CleanAnswer;
struct CleanParams;
struct DecideAnswer;
struct DecideParams;
struct DeleteParams;
struct DetectAnswer;
struct DetectParams;
struct DictionaryAnswer;
struct LearnAnswer;
struct LearnParams;
struct RulesAnswer;
struct TermParams;
}  // namespace dictation
namespace http {
struct Exchange;
struct Cookie;
}  // namespace http
// Named only as the element of document.list's vector. A vector of an incomplete type may be a
// template argument as long as the vector itself is not instantiated; its codec is made where the
// element is complete.
struct DocumentListEntry;
// session.activity: the session changed, or that none was (model/session_results.hpp).
using ActivityResult = std::variant<SessionResult, ActivityKept>;
// questions.dismiss and questions.close: a page's block or a message's
// (model/question_results.hpp).
using QuestionsDismissResult = std::variant<QuestionsSendResult, QuestionsAnswerResult>;
using QuestionsCloseResult = std::variant<QuestionsPageClosed, QuestionsMessageClosed>;
// start.choose: the document opened from the folder picked, or none picked (model/start.hpp).
using StartChoice = std::variant<StartCancelled, DocumentView>;
// diagram.validate: a book folder's report or a diagram file's (model/validation.hpp).
using Validation = std::variant<BookReport, Report>;
}  // namespace zenip::model
namespace zenip::record {
// A declaration is enough: the entries hold functions that return a pointer to a Codec, and for
// that its size is not needed.
struct Codec;
}  // namespace zenip::record

namespace zenip::methods {

// Who may call a method.
enum class Caller {
  anyone,      // agents, the command line and the pages
  human,       // decides on the human's behalf: refused on the local socket, over HTTP
               // it needs the desktop app's key once that is required
  human_when,  // human-only for some parameter values (server/api/human_only.cpp)
};

// The parameter record of a method whose handler never reads its params.
struct NoParams {};

// The codec of an entry's record type; none for NoParams. Made in
// methods.cpp, where every record of the catalogue is complete.
template <class T>
const record::Codec* record_codec();

// An aggregate that Entry's constructor fills by position, so the order of the fields matters.
// `params`, `result` and `also_reads` have the same type: swapping two of them would compile
// without complaint and hand the wrong codec to whoever asks. A Method can be copied, but the copy
// has another address and `in_catalogue` turns it down.
struct Method {
  // Cannot be derived from the entry's C++ name, since an underscore there may stand for a dot or
  // for itself: `github_extension_pair` is github_extension.pair on the wire, and
  // `page_create_undo` is page.create_undo. The view must refer to text that lives as long as the
  // program, as the literals below do, because the look-up table keeps such views as its keys.
  std::string_view name;    // as on the wire
  // Not always the part of `name` before the dot: comment.deliver belongs to push, dictionary.add
  // to dictation and task.check to saving. Code that needs the family must read this field. The
  // names status and search have no dot at all.
  std::string_view family;  // the server's family: add_<family>_methods
  // The default is the widest choice, so an entry for a human's decision has to say so itself;
  // leaving the argument out compiles and opens the method to agents.
  Caller caller = Caller::anyone;
  // The settings pages' own forms, which change settings without the permission flow
  // agents go through: never served on the local socket.
  bool pages_only = false;
  // A function and not a pointer to the codec, so the entry can be a compile-time constant while
  // the codec comes from another unit. To learn whether there is a record, call it and test what
  // it returns: for an Entry the pointer itself is never null, even with NoParams, where the
  // function returns null. A Method built by hand without this field does have a null pointer here
  // and must not be called through it.
  const record::Codec* (*params)() = nullptr;  // its parameter record's codec, or none
  // No entry below has NoParams as its result, so the function returns a codec for each of them.
  const record::Codec* (*result)() = nullptr;  // its result record's codec, or none
  // A second record the handler reads from the same params, before its own (the
  // progress family's caller, Who), or none.
  const record::Codec* (*also_reads)() = nullptr;
};

// One catalogue entry: a Method that also names its records as types, so that code
// holding the entry itself (not a Method reference) is checked against them when it
// compiles.
template <class P, class R, class AlsoReads = NoParams>
struct Entry : Method {
  using Params = P;
  using Result = R;
  // Takes the addresses of three `record_codec` instances without calling them, which is why the
  // constructor can be constexpr while the records are incomplete. Take `status`, given just its
  // name and family: the Method gets caller anyone and `pages_only` false, and both `params` and
  // `also_reads` point to the NoParams instance. Params and Result live in the type alone: once an
  // entry is passed as a const Method reference, only the codecs remain.
  constexpr Entry(std::string_view name, std::string_view family, Caller caller = Caller::anyone,
                  bool pages_only = false)
      : Method{name, family, caller, pages_only, &record_codec<P>, &record_codec<R>, &record_codec<AlsoReads>} {}
};

// agent (src/server/agents/)
inline constexpr Entry<model::AgentAddParams, model::AgentAddResult> agent_add{"agent.add", "agent"};
// `inline` matters for the entries throughout this catalogue: it gives each constant one address
// in the whole program. With plain constexpr each unit would hold its own copy, and `in_catalogue`
// would refuse a row whose entry came from a unit other than methods.cpp. Being
// constant-initialised, the entries can also be used while other globals are still being set up.
inline constexpr Entry<model::AgentListParams, model::AgentListResult> agent_list{"agent.list", "agent"};
inline constexpr Entry<model::AgentRemoveParams, model::AgentRemoveResult> agent_remove{"agent.remove", "agent"};
inline constexpr Entry<model::AssignParams, model::AgentAssignResult> agent_assign{"agent.assign", "agent"};
inline constexpr Entry<model::ForwardParams, model::AgentForwardResult> agent_forward{"agent.forward", "agent"};
inline constexpr Entry<model::ScreenParams, model::AgentScreenResult> agent_screen{"agent.screen", "agent"};
inline constexpr Entry<model::HookParams, model::AgentHookResult> agent_hook{"agent.hook", "agent"};
inline constexpr Entry<model::UnansweredParams, model::AgentUnansweredResult> agent_unanswered{"agent.unanswered", "agent"};

// attachment (src/server/attachments/)
inline constexpr Entry<model::AttachParams, model::Attachment> attachment_add{"attachment.add", "attachment"};

// agent_control (src/server/control/)
inline constexpr Entry<model::ControlParams, model::ControlResult> agent_control{"agent.control", "agent_control", Caller::human_when};
// One letter apart from agent.control, but a method of its own with its own records: this one is
// open to anyone, while agent.control is human-only for some values. The look-up matches whole
// names, so neither hides the other.
inline constexpr Entry<model::ControlsParams, model::ControlsResult> agent_controls{"agent.controls", "agent_control"};
// With human_when the name alone does not settle who may call, so a check has to look at the
// request's parameters before it can let an agent through.
inline constexpr Entry<model::AgentStartParams, model::AgentStartResult> agent_start{"agent.start", "agent_control", Caller::human_when};
inline constexpr Entry<model::ProductsParams, model::ProductsResult> agent_products{"agent.products", "agent_control"};

// comment (src/server/conversations/)
inline constexpr Entry<model::CommentAddParams, model::CommentMessageResult> comment_add{"comment.add", "comment"};
inline constexpr Entry<model::CommentReplyParams, model::CommentMessageResult> comment_reply{"comment.reply", "comment"};
inline constexpr Entry<model::CommentEditParams, model::CommentMessageResult> comment_edit{"comment.edit", "comment"};
inline constexpr Entry<model::MessageBlockUpdateParams, model::BlockSourceResult> message_block_update{"message.block_update", "comment"};
// The result is the list itself with no record around it, so there is no place beside the comments
// for a further key. Adding one would change the shape of the answer for its readers.
inline constexpr Entry<model::CommentListParams, std::vector<model::Comment>> comment_list{"comment.list", "comment"};
inline constexpr Entry<model::CommentSeenParams, model::CommentSeenResult> comment_seen{"comment.seen", "comment"};
inline constexpr Entry<model::CommentTitleParams, model::CommentResult> comment_title{"comment.title", "comment"};
// Resolve and reopen have the same two types, so the compiler cannot tell them apart: naming one
// entry where the other is meant still builds and asks for the opposite. A key added to
// ResolveParams reaches both methods.
inline constexpr Entry<model::ResolveParams, model::CommentResult> comment_resolve{"comment.resolve", "comment"};
inline constexpr Entry<model::ResolveParams, model::CommentResult> comment_reopen{"comment.reopen", "comment"};
inline constexpr Entry<model::DiscardParams, model::Comment> comment_discard{"comment.discard", "comment"};
inline constexpr Entry<model::ExportParams, model::ExportResult> comment_export{"comment.export", "comment"};
inline constexpr Entry<model::FavoriteParams, model::CommentResult> comment_favorite{"comment.favorite", "comment"};
inline constexpr Entry<model::CommentContextParams, model::CommentResult> comment_context{"comment.context", "comment"};
inline constexpr Entry<model::CheckInsParams, model::CommentResult> comment_check_ins{"comment.check_ins", "comment"};
inline constexpr Entry<model::AutoResolveParams, model::CommentResult> comment_auto_resolve{"comment.auto_resolve", "comment"};

// dictation (src/server/dictation/)
inline constexpr Entry<model::dictation::TermParams, model::dictation::DictionaryAnswer> dictionary_add{"dictionary.add", "dictation"};
inline constexpr Entry<model::dictation::TermParams, model::dictation::DictionaryAnswer> dictionary_edit{"dictionary.edit", "dictation"};
// TermParams serves adding, editing, deleting and listing alike, and DictionaryAnswer comes back
// from all four. One reader can handle each of these answers, but a field needed by one method
// becomes part of the other three methods' parameters as well.
inline constexpr Entry<model::dictation::TermParams, model::dictation::DictionaryAnswer> dictionary_delete{"dictionary.delete", "dictation"};
inline constexpr Entry<model::dictation::CleanParams, model::dictation::CleanAnswer> dictation_clean{"dictation.clean", "dictation"};
inline constexpr Entry<model::dictation::DetectParams, model::dictation::DetectAnswer> dictation_detect{"dictation.detect", "dictation"};
inline constexpr Entry<model::dictation::LearnParams, model::dictation::LearnAnswer> dictation_learn{"dictation.learn", "dictation"};
inline constexpr Entry<model::dictation::DecideParams, model::dictation::DecideAnswer> dictation_decide{"dictation.decide", "dictation"};
inline constexpr Entry<NoParams, model::dictation::RulesAnswer> dictation_rules{"dictation.rules", "dictation"};
inline constexpr Entry<model::dictation::DeleteParams, model::dictation::RulesAnswer> dictation_rules_delete{"dictation.rules.delete", "dictation"};
inline constexpr Entry<model::dictation::TermParams, model::dictation::DictionaryAnswer> dictionary_list{"dictionary.list", "dictation"};

// transition (src/server/dictation/)
inline constexpr Entry<NoParams, model::TransitionStatus> transition_status{"transition.status", "transition"};
// A family of its own although its handlers are under src/server/dictation/, so the directory does
// not decide the family either.
inline constexpr Entry<NoParams, model::TransitionFinished> transition_finish{"transition.finish", "transition"};

// saving (src/server/document_saves/)
inline constexpr Entry<model::PageSaveParams, model::SaveResult> page_save{"page.save", "saving"};
// SaveResult is shared with page.save and diagram.save, while task.check and page.property answer
// PageEditResult. A change to SaveResult therefore touches three answers.
inline constexpr Entry<model::BlockUpdateParams, model::SaveResult> block_update{"block.update", "saving"};
inline constexpr Entry<model::TaskCheckParams, model::PageEditResult> task_check{"task.check", "saving"};
inline constexpr Entry<model::PagePropertyParams, model::PageEditResult> page_property{"page.property", "saving"};
inline constexpr Entry<model::DiagramSaveParams, model::SaveResult> diagram_save{"diagram.save", "saving"};
inline constexpr Entry<model::DiagramReworkParams, model::CommentResult> diagram_rework{"diagram.rework", "saving"};
inline constexpr Entry<model::PageImageCopyParams, model::SavedPicture> page_image_copy{"page.image_copy", "saving"};

// diagram (src/server/documents/)
inline constexpr Entry<model::ValidateParams, model::Validation> diagram_validate{"diagram.validate", "diagram"};

// document (src/server/documents/)
inline constexpr Entry<model::DocumentOpenParams, model::DocumentView> document_open{"document.open", "document"};
inline constexpr Entry<model::DocumentGetParams, model::DocumentView> document_get{"document.get", "document"};
inline constexpr Entry<model::DocumentListParams, std::vector<model::DocumentListEntry>> document_list{"document.list", "document"};
inline constexpr Entry<model::TargetParams, model::DocumentCloseResult> document_close{"document.close", "document"};
inline constexpr Entry<model::TargetParams, model::DocumentCloseResult> document_reopen{"document.reopen", "document"};
inline constexpr Entry<model::FoldsParams, model::DocumentKept> document_folds{"document.folds", "document"};
inline constexpr Entry<model::ReadingParams, model::DocumentKept> document_reading{"document.reading", "document"};

// live (src/server/documents/)
inline constexpr Entry<model::EmbedFillParams, model::PluginRender> embed_fill{"embed.fill", "live"};
inline constexpr Entry<model::EmbedTargetParams, model::EmbedTarget> embed_target{"embed.target", "live"};
inline constexpr Entry<model::MessageBlocksParams, std::vector<model::LiveMessageBlock>> message_blocks{"message.blocks", "live"};
// Takes the same MessageBlocksParams as message.blocks but answers one RenderedMessage instead of
// a list of blocks. As the parameters do not differ, a mix-up of the two entries shows at compile
// time only where the code uses the entry's Result.
inline constexpr Entry<model::MessageBlocksParams, model::RenderedMessage> message_render{"message.render", "live"};

// page_read (src/server/documents/)
inline constexpr Entry<model::PageGetParams, model::PageView> page_get{"page.get", "page_read"};

// resource (src/server/documents/)
inline constexpr Entry<model::ResourceTargetParams, model::RevealedFile> resource_open{"resource.open", "resource"};
inline constexpr Entry<model::ResourceTargetParams, model::ResourceText> resource_text{"resource.text", "resource"};
inline constexpr Entry<model::ResourceWriteParams, model::ResourceText> resource_write{"resource.write", "resource"};
inline constexpr Entry<model::ResourceEditParams, model::ResourceEdited> resource_edit{"resource.edit", "resource"};

// editor (src/server/editors/)
inline constexpr Entry<model::EditorInfoParams, std::optional<model::EditorEntry>> editor_info{"editor.info", "editor"};
// The result is a plain EditorEntry, whereas editor.info has an optional one: a caller of
// editor.info must be ready for an answer without an editor, and an answer from this method always
// holds one.
inline constexpr Entry<model::EditorOpenParams, model::EditorEntry> editor_open{"editor.open", "editor"};

// folder (src/server/folders/)
inline constexpr Entry<model::FolderCreateParams, model::FolderResult> folder_create{"folder.create", "folder"};
inline constexpr Entry<model::FolderTitleParams, model::FolderResult> folder_title{"folder.title", "folder"};
inline constexpr Entry<model::FolderTargetParams, model::FolderFacts> folder_facts{"folder.facts", "folder"};
inline constexpr Entry<model::FolderMoveParams, model::FolderResult> folder_move{"folder.move", "folder"};
// The token comes from an earlier answer: FolderResult has an optional `undo`, FolderUndoParams a
// plain string `token`. If a step answered with `undo` "t1", the request carries `token` "t1"; an
// answer without `undo` leaves nothing to send here. The undo itself answers with a FolderResult
// again.
inline constexpr Entry<model::FolderUndoParams, model::FolderResult> folder_undo{"folder.undo", "folder"};
inline constexpr Entry<model::FolderTargetParams, model::FolderResult> folder_archive{"folder.archive", "folder"};
inline constexpr Entry<model::FolderTargetParams, model::FolderResult> folder_restore{"folder.restore", "folder"};
// The parameter record is the same for facts, archive, restore, delete and delete_archived, so
// nothing in the parameters tells a question from a deletion. The entry alone decides, which makes
// it the thing to check when adding a caller.
inline constexpr Entry<model::FolderTargetParams, model::FolderResult> folder_delete{"folder.delete", "folder"};
inline constexpr Entry<model::FolderTargetParams, model::FolderResult> folder_delete_archived{"folder.delete_archived", "folder"};
inline constexpr Entry<model::FolderNameParams, model::FolderResult> folder_rename_dir{"folder.rename_dir", "folder"};
inline constexpr Entry<model::FolderFavoriteParams, model::FolderResult> folder_favorite{"folder.favorite", "folder"};

// start (src/server/folders/)
inline constexpr Entry<NoParams, model::StartPlaces> start_places{"start.places", "start"};
inline constexpr Entry<model::CreateParams, model::DocumentView> start_create{"start.create", "start"};
// Needs no parameters, and picking nothing is one of its regular answers: StartChoice holds a
// StartCancelled or a DocumentView. start.create answers a DocumentView outright, so code written
// for that answer must first handle the other alternative here.
inline constexpr Entry<NoParams, model::StartChoice> start_choose{"start.choose", "start"};

// github (src/server/github/)
inline constexpr Entry<model::GithubPullParams, model::PullStatus> github_pull{"github.pull", "github"};
inline constexpr Entry<model::GithubHeadParams, model::GithubHead> github_head{"github.head", "github"};
inline constexpr Entry<model::GithubAskParams, model::GithubAsked> github_ask{"github.ask", "github"};
// The prefix "review." does not put this in the review family: the four methods starting with
// review.github_ belong to github. They take PullParams, as review.read and review.done do, so
// that record has six users in two families.
inline constexpr Entry<model::PullParams, model::GithubDraft> review_github_draft{"review.github_draft", "github"};
inline constexpr Entry<model::PullParams, model::GithubDraft> review_github_comment{"review.github_comment", "github"};
inline constexpr Entry<model::PullParams, model::GithubRemoved> review_github_remove{"review.github_remove", "github"};
inline constexpr Entry<model::PullParams, model::GithubPreview> review_github_preview{"review.github_preview", "github"};

// ui (src/server/http/)
inline constexpr Entry<model::UiShowParams, model::ShowResult> ui_show{"ui.show", "ui"};

// http_runner (src/server/http_runner/)
inline constexpr Entry<model::HttpSendParams, model::http::Exchange> http_send{"http.send", "http_runner"};
inline constexpr Entry<model::HttpRunParams, model::HttpRunResult> http_run{"http.run", "http_runner"};
inline constexpr Entry<model::HttpCliParams, model::HttpCliAnswer> http_cli{"http.cli", "http_runner"};
// A result need not be a single record of the model: here it is a map from a string to a list of
// exchanges. std::map iterates in key order, so the order in which the lists were added is not
// kept.
inline constexpr Entry<model::HttpPlaceParams, std::map<std::string, std::vector<model::http::Exchange>>> http_history{"http.history", "http_runner"};
inline constexpr Entry<model::HttpPlaceParams, std::map<std::string, std::string>> http_globals{"http.globals", "http_runner"};
inline constexpr Entry<model::HttpGlobalSetParams, std::map<std::string, std::string>> http_global_set{"http.global_set", "http_runner"};
inline constexpr Entry<model::HttpPlaceParams, std::vector<model::http::Cookie>> http_cookies{"http.cookies", "http_runner"};
inline constexpr Entry<model::HttpCookieDeleteParams, std::vector<model::http::Cookie>> http_cookies_delete{"http.cookies_delete", "http_runner"};
inline constexpr Entry<model::HttpPlaceParams, model::HttpEnvListing> http_env{"http.env", "http_runner"};
inline constexpr Entry<model::HttpWriteParams, model::HttpWriteResult> http_write{"http.write", "http_runner"};

// clock (src/server/life/)
inline constexpr Entry<NoParams, model::ClockResult> clock_show{"clock.show", "clock"};
inline constexpr Entry<model::ClockAdvanceParams, model::ClockResult> clock_advance{"clock.advance", "clock"};

// events (src/server/life/)
inline constexpr Entry<model::EventsWaitParams, model::EventsWaitResult> events_wait{"events.wait", "events"};

// server (src/server/life/)
inline constexpr Entry<NoParams, model::StatusAnswer> status{"status", "server"};
inline constexpr Entry<NoParams, model::StopResult> server_stop{"server.stop", "server"};
inline constexpr Entry<NoParams, std::vector<model::FormatEntry>> formats_list{"formats.list", "server"};
inline constexpr Entry<model::UiUrlParams, model::UiUrlResult> ui_url{"ui.url", "server"};

// link (src/server/links/)
inline constexpr Entry<model::UnfurlParams, model::UnfurlResult> link_unfurl{"link.unfurl", "link"};
inline constexpr Entry<model::LinkKindsParams, model::LinkKinds> link_kinds{"link.kinds", "link"};
inline constexpr Entry<NoParams, model::ExtensionPaired> github_extension_pair{"github_extension.pair", "link", Caller::human};
// Pairing and unpairing are the human's, while reading the state through the next entry is left
// open to anyone. Both this method and github_extension.status answer an ExtensionStatus, so one
// reader serves for the two.
inline constexpr Entry<NoParams, model::ExtensionStatus> github_extension_unpair{"github_extension.unpair", "link", Caller::human};
inline constexpr Entry<NoParams, model::ExtensionStatus> github_extension_status{"github_extension.status", "link"};

// page (src/server/pages/)
inline constexpr Entry<model::PageCreateParams, model::PageResult> page_create{"page.create", "page"};
// Undoing a creation takes a page target, where page.subpage_undo and page.undelete have parameter
// records of their own. The three undo methods are therefore not interchangeable for a caller,
// although each answers a PageResult.
inline constexpr Entry<model::PageTargetParams, model::PageResult> page_create_undo{"page.create_undo", "page"};
inline constexpr Entry<model::PageTemplateParams, model::PageResult> page_template{"page.template", "page"};
inline constexpr Entry<model::PageSubpageParams, model::PageResult> page_subpage{"page.subpage", "page"};
inline constexpr Entry<model::PageSubpageUndoParams, model::PageResult> page_subpage_undo{"page.subpage_undo", "page"};
inline constexpr Entry<model::PageBrowseParams, model::PageBrowseResult> page_browse{"page.browse", "page"};
inline constexpr Entry<model::PageTargetParams, model::PageResult> page_archive{"page.archive", "page"};
inline constexpr Entry<model::PageTargetParams, model::PageResult> page_restore{"page.restore", "page"};
inline constexpr Entry<model::PageTargetParams, model::PageResult> page_delete{"page.delete", "page"};
inline constexpr Entry<model::PageUndoParams, model::PageResult> page_undelete{"page.undelete", "page"};
inline constexpr Entry<model::PageTargetParams, model::PageFacts> page_facts{"page.facts", "page"};
inline constexpr Entry<model::PageMoveParams, model::PageResult> page_move{"page.move", "page"};
inline constexpr Entry<model::PageTitleParams, model::PageResult> page_title{"page.title", "page"};
inline constexpr Entry<model::PageFileParams, model::PageResult> page_rename_file{"page.rename_file", "page"};
inline constexpr Entry<model::PageFavoriteParams, model::PageResult> page_favorite{"page.favorite", "page"};
// In the page family without its prefix, as section.move is too. The answer is a bare list of
// strings, not the PageResult that page.favorite gives.
inline constexpr Entry<model::FavoritesOrderParams, std::vector<std::string>> favorites_order{"favorites.order", "page"};
inline constexpr Entry<model::SectionMoveParams, model::PageResult> section_move{"section.move", "page"};
inline constexpr Entry<model::PageLinkParams, model::PageLinkResult> page_link{"page.link", "page"};
inline constexpr Entry<model::PageUnlinkParams, model::PageLinkResult> page_unlink{"page.unlink", "page"};
inline constexpr Entry<model::PageTargetParams, model::RevealedFile> page_reveal{"page.reveal", "page"};

// peek (src/server/peek/)
inline constexpr Entry<model::PeekBrowseParams, model::FolderListing> peek_browse{"peek.browse", "peek"};
inline constexpr Entry<model::PeekFileParams, model::FilePeek> peek_file{"peek.file", "peek"};
inline constexpr Entry<model::PeekBranchesParams, model::BranchList> peek_branches{"peek.branches", "peek"};
inline constexpr Entry<model::PeekSwitchParams, model::FilePeek> peek_switch{"peek.switch", "peek"};
inline constexpr Entry<model::PeekLinkParams, model::LinkPeek> peek_link{"peek.link", "peek"};

// permission (src/server/permissions/)
inline constexpr Entry<model::PermissionAskParams, model::PermissionAskResult> permission_ask{"permission.ask", "permission"};
inline constexpr Entry<model::PermissionListParams, model::PermissionListResult> permission_list{"permission.list", "permission"};
// The caller has to be given here: with the default, an agent that asked for a permission could
// also decide it. Asking, listing and withdrawing stay open to anyone, and withdrawing answers the
// same PermissionRequestResult as deciding.
inline constexpr Entry<model::PermissionDecideParams, model::PermissionRequestResult> permission_decide{"permission.decide", "permission", Caller::human};
inline constexpr Entry<model::WithdrawParams, model::PermissionRequestResult> permission_withdraw{"permission.withdraw", "permission"};

// progress (src/server/progress/)
inline constexpr Entry<model::Start, model::ProgressStarted, model::Who> progress_start{"progress.start", "progress"};
// Who and StepParams are read from the same params, so one request object carries the keys of both
// records. A key added to either must not take a name that the other uses with another meaning.
inline constexpr Entry<model::StepParams, model::ProgressRunAnswer, model::Who> progress_step{"progress.step", "progress"};
inline constexpr Entry<model::End, model::ProgressRunAnswer, model::Who> progress_end{"progress.end", "progress"};
inline constexpr Entry<model::ProgressShowParams, model::ProgressShown, model::Who> progress_show{"progress.show", "progress"};
// With no third argument AlsoReads stays NoParams: calling `also_reads` gives null, and
// UpdateParams is the one record to read. Code that walks the progress family has to handle both
// cases.
inline constexpr Entry<model::UpdateParams, model::ProgressUpdateAnswer> progress_update{"progress.update", "progress"};
inline constexpr Entry<model::LogParams, model::ProgressLogPage> progress_log{"progress.log", "progress"};
// Stopping a run is the human's, while progress.end is open to anyone; both answer
// ProgressRunAnswer. Swapping one entry for the other therefore changes who may make the request,
// although the answer looks the same.
inline constexpr Entry<model::StopParams, model::ProgressRunAnswer> progress_stop{"progress.stop", "progress", Caller::human};

// push (src/server/pushes/)
inline constexpr Entry<model::DeliverParams, model::DeliverResult> comment_deliver{"comment.deliver", "push"};

// question (src/server/questions/)
inline constexpr Entry<model::QuestionsAnswerParams, model::QuestionsAnswerResult> questions_answer{"questions.answer", "question"};
// The answer is one of two records, depending on whether the block stands in a page or in a
// message. Both are also answers in their own right, to questions.send and questions.answer, so
// changing either record changes this answer as well.
inline constexpr Entry<model::QuestionsDismissParams, model::QuestionsDismissResult> questions_dismiss{"questions.dismiss", "question"};
inline constexpr Entry<model::QuestionsDraftParams, model::QuestionsDraftResult> questions_draft{"questions.draft", "question"};
inline constexpr Entry<model::QuestionsCloseParams, model::QuestionsCloseResult> questions_close{"questions.close", "question"};
inline constexpr Entry<model::QuestionsSendParams, model::QuestionsSendResult> questions_send{"questions.send", "question"};
inline constexpr Entry<model::QuestionsOpenParams, model::QuestionsOpenResult> questions_open{"questions.open", "question"};
inline constexpr Entry<model::PlaceParams, model::QuestionsPlaceResult> questions_place{"questions.place", "question"};
inline constexpr Entry<model::QuestionsReadParams, model::QuestionsReadResult> questions_read{"questions.read", "question"};

// queue (src/server/queues/)
inline constexpr Entry<model::QueueMoveParams, model::QueueMoveResult> queue_move{"queue.move", "queue"};
inline constexpr Entry<model::QueueShowParams, model::QueueShowResult> queue_show{"queue.show", "queue"};

// review (src/server/reviews/)
inline constexpr Entry<model::HandBackParams, model::ReviewSubmitResult> review_submit{"review.submit", "review"};
// Shares a prefix and a family with review.submit but neither record: this one answers a
// CommentResult, the other a ReviewSubmitResult.
inline constexpr Entry<model::SubmitParams, model::CommentResult> review_submit_page{"review.submit_page", "review"};
inline constexpr Entry<model::ReviewParams, model::ReviewOpenResult> review_open{"review.open", "review"};
inline constexpr Entry<model::ReviewParams, model::ReviewShowResult> review_show{"review.show", "review"};
inline constexpr Entry<model::ReviewFileParams, model::ReviewScope> review_diff{"review.diff", "review"};
inline constexpr Entry<model::ReviewFileParams, model::ReviewTextResult> review_text{"review.text", "review"};
inline constexpr Entry<model::PullParams, model::ReviewReadResult> review_read{"review.read", "review"};
inline constexpr Entry<model::PullParams, model::ReviewDoneResult> review_done{"review.done", "review"};

// search (src/server/search/)
inline constexpr Entry<model::SearchParams, model::SearchResult> search{"search", "search"};

// session_agent (src/server/sessions/)
inline constexpr Entry<model::SessionAttachParams, model::SessionResult> session_attach{"session.attach", "session_agent"};
inline constexpr Entry<model::DetachParams, model::SessionResult> session_detach{"session.detach", "session_agent"};
inline constexpr Entry<model::ActivityParams, model::ActivityResult> session_activity{"session.activity", "session_agent"};

// session (src/server/sessions/)
inline constexpr Entry<model::SessionCreateParams, model::SessionResult> session_create{"session.create", "session"};
inline constexpr Entry<model::TargetParams, model::SessionResult> session_get{"session.get", "session"};
inline constexpr Entry<model::SessionListParams, std::vector<model::SessionResult>> session_list{"session.list", "session"};
inline constexpr Entry<model::BriefParams, model::SessionResult> session_brief{"session.brief", "session"};
inline constexpr Entry<model::TitleParams, model::SessionResult> session_title{"session.title", "session"};
inline constexpr Entry<model::SwitchParams, model::SessionResult> session_auto_send{"session.auto_send", "session"};
// SwitchParams is shared with session.auto_send, so the record alone does not say which switch is
// meant. comment.auto_resolve is a separate method with a parameter record of its own.
inline constexpr Entry<model::SwitchParams, model::SessionResult> session_auto_resolve{"session.auto_resolve", "session"};
inline constexpr Entry<model::ProbeParams, model::ProbeResult> session_probe{"session.probe", "session"};
inline constexpr Entry<model::RevealParams, model::RevealResult> session_reveal{"session.reveal", "session"};
inline constexpr Entry<model::TargetParams, model::SessionResult> session_close{"session.close", "session"};

// integration (src/server/settings/)
inline constexpr Entry<NoParams, model::IntegrationList> integration_list{"integration.list", "integration"};
inline constexpr Entry<NoParams, model::SetupReport> integration_detect{"integration.detect", "integration"};
inline constexpr Entry<model::IntegrationCheckParams, model::CheckAnswer> integration_check{"integration.check", "integration"};
inline constexpr Entry<model::EnableParams, model::IntegrationsAnswer> integration_enable{"integration.enable", "integration"};
// `pages_only` is the constructor's fourth argument, so Caller::anyone has to be written out
// although it is the default. The types are those of integration.enable, so only the entry's name
// and this flag set the settings pages' form apart from the method agents can use.
inline constexpr Entry<model::EnableParams, model::IntegrationsAnswer> settings_integration_enable{"settings.integration.enable", "integration", Caller::anyone, true};
inline constexpr Entry<model::DisableParams, model::IntegrationsAnswer> integration_disable{"integration.disable", "integration"};
inline constexpr Entry<model::DisableParams, model::IntegrationsAnswer> settings_integration_disable{"settings.integration.disable", "integration"};

// plugin (src/server/settings/)
inline constexpr Entry<model::TrustParams, model::TrustedFolder> plugins_trust{"plugins.trust", "plugin", Caller::human};
inline constexpr Entry<model::PluginListParams, model::PluginListing> plugin_list{"plugin.list", "plugin"};
inline constexpr Entry<model::PluginPreviewParams, model::PluginRender> plugin_preview{"plugin.preview", "plugin"};

// settings (src/server/settings/)
inline constexpr Entry<model::GetParams, model::SettingEntry> config_get{"config.get", "settings"};
inline constexpr Entry<NoParams, model::SettingsOverview> config_list{"config.list", "settings"};
inline constexpr Entry<NoParams, model::AgentTools> config_agents{"config.agents", "settings"};
// A refusal is a regular answer here: GitCheckAnswer holds a GitChosen or a GitRefused, so callers
// must look at which one came instead of taking any answer as a yes.
inline constexpr Entry<model::GitCheckParams, model::GitCheckAnswer> settings_git_check{"settings.git_check", "settings", Caller::anyone, true};
inline constexpr Entry<model::SetParams, model::SettingEntry> config_set{"config.set", "settings", Caller::human_when};
// Unsetting takes the same SetParams as setting and answers a SettingEntry as well, here and in
// the settings.set and settings.unset pair. With equal types across the four, naming the wrong
// entry still compiles.
inline constexpr Entry<model::SetParams, model::SettingEntry> config_unset{"config.unset", "settings", Caller::human_when};
// The two limits are separate: `pages_only` keeps the method off the local socket whatever the
// values are, and human_when still applies to the values of a request that comes another way.
inline constexpr Entry<model::SetParams, model::SettingEntry> settings_set{"settings.set", "settings", Caller::human_when, true};
inline constexpr Entry<model::SetParams, model::SettingEntry> settings_unset{"settings.unset", "settings", Caller::human_when, true};

// tour (src/server/tour/)
inline constexpr Entry<NoParams, model::DocumentView> tour_open{"tour.open", "tour"};
inline constexpr Entry<NoParams, model::DocumentView> tour_reset{"tour.reset", "tour"};
inline constexpr Entry<model::GuideParams, model::GuideStart> tour_guide{"tour.guide", "tour"};
// In the tour family despite its "document." prefix, and answers the same GuideStart as
// tour.guide.
inline constexpr Entry<model::DocumentStartParams, model::GuideStart> document_start_agent{"document.start_agent", "tour"};

// watch (src/server/watches/)
inline constexpr Entry<model::WatchAddParams, model::WatchAddResult> watch_add{"watch.add", "watch"};
inline constexpr Entry<model::WatchListParams, model::WatchListResult> watch_list{"watch.list", "watch"};
inline constexpr Entry<model::WatchRemoveParams, model::WatchRemoveResult> watch_remove{"watch.remove", "watch"};

// Every method, in the catalogue's order.
std::span<const Method* const> all_methods();

// The entry of a name (matched byte for byte); none for a name no method has.
const Method* find_method(std::string_view name);

// Whether `method` is one of the catalogue's own entries (not a copy made elsewhere).
bool in_catalogue(const Method& method);

}  // namespace zenip::methods
