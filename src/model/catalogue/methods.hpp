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
// A new method adds one line to the catalogue's list (methods.inc), in its family's
// block: the entry, all_methods and the family's place in the dispatcher all come from
// that line. Its name is then on the wire exactly as written.
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/requests/http_cli_answer.hpp"

namespace zenip::model {
struct AgentsAnswer;
struct CheckAnswer;
struct IntegrationList;
struct IntegrationsAnswer;
struct SettingEntry;
struct SettingsOverview;
struct SetupReport;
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
struct AppKeyResult;
struct SubmitParams;
struct AutoSendParams;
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
struct Who;
namespace dictation {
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
struct DocumentListEntry;
struct KnownEntry;
struct ListedSession;
using SessionEntry = std::variant<KnownEntry, ListedSession>;
// session.activity: the session changed, or that none was (model/sessions/session_results.hpp).
using ActivityResult = std::variant<SessionResult, ActivityKept>;
// questions.dismiss and questions.close: a page's block or a message's
// (model/questions/question_results.hpp).
using QuestionsDismissResult = std::variant<QuestionsSendResult, QuestionsAnswerResult>;
using QuestionsCloseResult = std::variant<QuestionsPageClosed, QuestionsMessageClosed>;
// start.choose: the document opened from the folder picked, or none picked (model/documents/start.hpp).
using StartChoice = std::variant<StartCancelled, DocumentView>;
// diagram.validate: a book folder's report or a diagram file's (model/documents/validation.hpp).
using Validation = std::variant<BookReport, Report>;
}  // namespace zenip::model
namespace zenip::record {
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

// The server's method families, one for each ZENIP_FAMILY of methods.inc.
enum class Family {
#define ZENIP_FAMILY(family, space) family,
#define ZENIP_METHOD(name, ...)
#include "model/catalogue/methods.inc"
#undef ZENIP_FAMILY
#undef ZENIP_METHOD
};

// A family's name as methods.inc spells it.
inline constexpr std::string_view family_names[] = {
#define ZENIP_FAMILY(family, space) #family,
#define ZENIP_METHOD(name, ...)
#include "model/catalogue/methods.inc"
#undef ZENIP_FAMILY
#undef ZENIP_METHOD
};
constexpr std::string_view family_name(Family family) { return family_names[static_cast<std::size_t>(family)]; }

struct Method {
  std::string_view name;    // as on the wire
  std::string_view family;  // the server's family: add_<family>_methods
  Caller caller = Caller::anyone;
  // The settings pages' own forms, which change settings without the permission flow
  // agents go through: never served on the local socket.
  bool pages_only = false;
  const record::Codec* (*params)() = nullptr;  // its parameter record's codec, or none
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
  constexpr Entry(std::string_view name, Family family, Caller caller = Caller::anyone, bool pages_only = false)
      : Method{name, family_name(family), caller, pages_only, &record_codec<P>, &record_codec<R>, &record_codec<AlsoReads>} {}
};

// The entries, from the catalogue's one list (methods.inc).
#define ZENIP_FAMILY(family, space)
#define ZENIP_METHOD(name, ...) inline constexpr auto name = __VA_ARGS__;
#include "model/catalogue/methods.inc"
#undef ZENIP_FAMILY
#undef ZENIP_METHOD

// Every method, in the catalogue's order.
std::span<const Method* const> all_methods();

// The entry of a name (matched byte for byte); none for a name no method has.
const Method* find_method(std::string_view name);

// Whether `method` is one of the catalogue's own entries (not a copy made elsewhere).
bool in_catalogue(const Method& method);

}  // namespace zenip::methods
