// What the settings page says about each setting, written for people: a label, one line
// on what it does, and the control that fits it (a switch, a choice with its words, a
// number with its unit, a text). Every key of the server's settings catalogue is here;
// a flag's words come from the server's flag list instead.
import { catalogueEntry } from "../shortcuts/catalogue";

export type SettingControl =
  | { kind: "switch" }
  | { kind: "choice"; choices: Record<string, string> }
  | { kind: "number"; unit: string; min?: number; max?: number; step?: number }
  | { kind: "text"; placeholder?: string; mono?: boolean }
  | { kind: "list"; placeholder?: string }
  | { kind: "keys"; action: string }
  | { kind: "agent" };

export interface SettingText {
  label: string;
  description: string;
  control: SettingControl;
}

const onOff = { kind: "switch" } as const;
const fonts = { kind: "choice", choices: { jakarta: "Plus Jakarta Sans", system: "The system's font", serif: "Serif", mono: "Monospace" } } as const;
const sizes = { kind: "choice", choices: { small: "Small", medium: "Medium", large: "Large" } } as const;
const text = (placeholder?: string): SettingControl => ({ kind: "text", ...(placeholder === undefined ? {} : { placeholder }) });
function shortcut(key: string, description = "Click the field and press the keys, Cmd or Ctrl with a key."): SettingText {
  const action = key.slice("shortcuts.".length);
  const label = catalogueEntry(action)?.label ?? "The review's target";
  return { label, description, control: { kind: "keys", action } };
}
const reviewKey = "Click the field and press one key, without modifiers: it acts in a review, outside text fields.";

export const settingTexts: Record<string, SettingText> = {
  url: { label: "Server address", description: "Where the command line and the pages reach zenip's server, when it is not on this computer's default port.", control: text("http://127.0.0.1:4488") },

  "appearance.theme": { label: "Theme", description: "Light or dark pages, or whichever the system uses.", control: { kind: "choice", choices: { system: "Same as the system", light: "Light", dark: "Dark" } } },
  "appearance.page_font": { label: "Page font", description: "The typeface of the pages you read.", control: fonts },
  "appearance.chat_font": { label: "Conversation font", description: "The typeface of the conversations beside the pages.", control: fonts },
  "appearance.page_size": { label: "Page text size", description: "How large the pages' text is.", control: sizes },
  "appearance.chat_size": { label: "Conversation text size", description: "How large the conversations' text is.", control: sizes },
  "appearance.page_width": { label: "Page width", description: "How wide the column of a page's text may grow.", control: { kind: "choice", choices: { narrow: "Narrow", medium: "Medium", wide: "Wide" } } },
  "appearance.motion": { label: "Motion", description: "Animations as the system asks for them, or always reduced.", control: { kind: "choice", choices: { system: "Same as the system", reduced: "Reduced" } } },
  "appearance.glossary": { label: "Glossary hints", description: "Terms the book's glossary defines are marked and explained on hover.", control: onOff },
  "appearance.page_progress": { label: "Plan progress", description: "A progress circle beside every page with task items in the page list, with the done and all items (as in 3/7). A book decides for its pages with progress under page_list in zenip.toml, a page for itself and its sub pages with progress in its front matter.", control: onOff },
  "appearance.favorite_children": { label: "Sub pages under favourites", description: "A favourite that has sub pages shows them under it, folded; off, a favourite stands alone.", control: onOff },
  "appearance.sections": { label: "Navigation sections", description: "The sections of the navigation and their order: questions, favorites, conversations, pages, archive, resources.", control: { kind: "list", placeholder: "questions, favorites, pages" } },

  "conversations.auto_send": { label: "Send to the agents at once", description: "New sessions pass your conversations to their agents as you write them; each session can switch it.", control: onOff },
  "conversations.auto_resolve": { label: "Agents resolve what they answered", description: "New sessions let their agents resolve a conversation once they have answered it; each session can switch it.", control: onOff },
  "conversations.suggestions": { label: "Suggested replies", description: "The short answers an agent offers show above the reply box.", control: onOff },
  "conversations.floating_opacity": { label: "Floating conversation opacity", description: "How solid the floating conversation stays while the mouse is elsewhere.", control: { kind: "number", unit: "%", min: 10, max: 100, step: 5 } },
  "conversations.unread_dot": { label: "Unread dot", description: "When the dot on a conversation with news shows.", control: { kind: "choice", choices: { always: "Always", "when-agents-done": "When the agents are done", never: "Never" } } },
  "conversations.check_ins": { label: "Check-ins", description: "An agent that rests without an answer is asked where it stands.", control: onOff },
  "conversations.check_in_minutes": { label: "Check-in times", description: "After how many minutes of quiet the three check-ins come, separated by spaces.", control: text("3 10 30") },

  "shortcuts.pick": shortcut("shortcuts.pick"),
  "shortcuts.reopen_tab": shortcut("shortcuts.reopen_tab"),
  "shortcuts.review_target": shortcut("shortcuts.review_target", "The keys stored for a review's target; no action of the pages uses them."),
  "shortcuts.review_next": shortcut("shortcuts.review_next", reviewKey),
  "shortcuts.review_previous": shortcut("shortcuts.review_previous", reviewKey),
  "shortcuts.review_find_file": shortcut("shortcuts.review_find_file", reviewKey),
  "shortcuts.move_page": shortcut("shortcuts.move_page"),
  "shortcuts.reveal_page": shortcut("shortcuts.reveal_page"),
  "shortcuts.copy_block_link": shortcut("shortcuts.copy_block_link"),
  "shortcuts.turn_into_text": shortcut("shortcuts.turn_into_text"),
  "shortcuts.turn_into_heading_1": shortcut("shortcuts.turn_into_heading_1"),
  "shortcuts.turn_into_heading_2": shortcut("shortcuts.turn_into_heading_2"),
  "shortcuts.turn_into_heading_3": shortcut("shortcuts.turn_into_heading_3"),
  "shortcuts.turn_into_task": shortcut("shortcuts.turn_into_task"),
  "shortcuts.turn_into_bullet": shortcut("shortcuts.turn_into_bullet"),
  "shortcuts.turn_into_numbered": shortcut("shortcuts.turn_into_numbered"),
  "shortcuts.turn_into_toggle": shortcut("shortcuts.turn_into_toggle"),
  "shortcuts.turn_into_code": shortcut("shortcuts.turn_into_code"),
  "shortcuts.turn_into_page": shortcut("shortcuts.turn_into_page"),
  "shortcuts.hide_ui": shortcut("shortcuts.hide_ui"),
  "shortcuts.focus_all": shortcut("shortcuts.focus_all"),
  "shortcuts.focus_conversation": shortcut("shortcuts.focus_conversation"),
  "shortcuts.focus_code": shortcut("shortcuts.focus_code"),

  "dictation.cleanup": { label: "Clean up dictation", description: "An agent tidies what you dictate: punctuation, filler words, names it knows.", control: onOff },
  "dictation.cleanup_agent": { label: "Clean-up agent", description: "The agent that tidies dictation: one config.toml names, or one found on this computer.", control: { kind: "agent" } },
  "dictation.language": { label: "Dictation language", description: "The language you dictate in.", control: { kind: "choice", choices: { de: "German", en: "English" } } },
  "dictation.jira_site": { label: "Jira site for dictation", description: "Issue keys you dictate are looked up on this site.", control: text("example.atlassian.net") },
  "dictation.learn": { label: "Learn from corrections", description: "Your corrections of dictated text become rules for the next time.", control: onOff },
  "dictation.index": { label: "Build a dictionary", description: "An agent collects the names and terms of your projects so dictation spells them right.", control: onOff },
  "dictation.index_agent": { label: "Dictionary agent", description: "The agent that builds the dictionary: one config.toml names, or one found on this computer.", control: { kind: "agent" } },

  "git.mode": { label: "Git program", description: "zenip's own git, the system's git program, or whichever is there.", control: { kind: "choice", choices: { auto: "Whichever is there", builtin: "zenip's own", system: "The system's git" } } },
  "git.path": { label: "Git program path", description: "The git program to use when the system's git is chosen.", control: text("/usr/bin/git") },
  "github.enabled": { label: "GitHub", description: "Pull requests, checks and issues from GitHub, through the gh program.", control: onOff },
  "github.chips": { label: "GitHub links as chips", description: "Links to pull requests and issues show their title and state.", control: onOff },
  "github.pull_requests": { label: "Pull request reviews", description: "Review pages for pull requests, with their comments on GitHub.", control: onOff },
  "jira.enabled": { label: "Jira", description: "Issues from Jira, through the acli program.", control: onOff },
  "jira.site": { label: "Jira site", description: "The Atlassian site your Jira lives on.", control: text("example.atlassian.net") },
  "jira.chips": { label: "Jira links as chips", description: "Links to Jira issues show their title and state.", control: onOff },
  "confluence.enabled": { label: "Confluence", description: "Confluence pages as links with their titles.", control: onOff },
  "confluence.site": { label: "Confluence site", description: "The Atlassian site your Confluence lives on.", control: text("example.atlassian.net") },
  "gitlab.enabled": { label: "GitLab", description: "Merge requests and issues from GitLab.", control: onOff },
  "gitlab.hosts": { label: "GitLab hosts", description: "The GitLab servers links are recognised on, separated by commas.", control: { kind: "list", placeholder: "gitlab.com" } },
  "linear.enabled": { label: "Linear", description: "Issues from Linear as links with their titles.", control: onOff },
  "slack.enabled": { label: "Slack", description: "Slack messages as links with their text.", control: onOff },
  "figma.enabled": { label: "Figma", description: "Figma frames drawn in pages, with their layers and tokens.", control: onOff },
  "figma.auth": { label: "Figma sign-in", description: "How the Figma token is sent: a personal access token or an OAuth token.", control: { kind: "choice", choices: { "x-figma-token": "Personal access token", bearer: "OAuth token" } } },
  "figma.file": { label: "Figma file", description: "The Figma file pages show frames of by default.", control: text("https://www.figma.com/file/…") },
  "jev.enabled": { label: "jev", description: "Shares dictionary rules with jev.", control: onOff },
  "jev.detect": { label: "Find jev", description: "Looks whether jev runs on this computer.", control: onOff },
  "superwhisper.enabled": { label: "Superwhisper", description: "Dictation recorded with Superwhisper comes into conversations.", control: onOff },
  "superwhisper.recordings": { label: "Superwhisper recordings", description: "The folder Superwhisper keeps its recordings in.", control: text("~/Documents/superwhisper/recordings") },
  "herdr.enabled": { label: "herdr", description: "Agents run in herdr's panes, and their screens show in zenip.", control: onOff },
  "herdr.path": { label: "herdr program", description: "The herdr program, when it is not on the path.", control: text("herdr") },
  "editors.enabled": { label: "Open in an editor", description: "Files and pages open in the editors installed on this computer.", control: onOff },
  "editors.default": { label: "Default editor", description: "The editor a file opens in first.", control: text("code") },
  "plugins.book": { label: "A book's own plugins", description: "Whether plugins a book brings run: ask each time, always, or never.", control: { kind: "choice", choices: { ask: "Ask each time", always: "Always", never: "Never" } } },
  "plugins.trusted": { label: "Trusted folders", description: "Books in these folders run their plugins without asking, separated by commas.", control: { kind: "list", placeholder: "~/work" } },

  "server.port": { label: "Port", description: "The port the server listens on, on this computer only.", control: { kind: "number", unit: "port", min: 1, max: 65535 } },
  "server.open_browser": { label: "Open the browser", description: "Starting the server opens its pages in the browser.", control: onOff },
  "server.start_at_login": { label: "Start at login", description: "The server starts when you log in to this computer.", control: onOff },
  "privacy.link_previews": { label: "Link previews", description: "Links to web pages show the page's title and picture, fetched from that site.", control: onOff },
  "privacy.external_images": { label: "Pictures from the web", description: "Whether pictures pages show from other sites load at once, ask first, or never load.", control: { kind: "choice", choices: { load: "Load", ask: "Ask first", block: "Never load" } } },
  "developer.log": { label: "Log level", description: "How much the server writes to its log: error, warn, info, debug or trace, or a filter per part.", control: { kind: "text", placeholder: "info", mono: true } },
  "developer.permission_wait": { label: "Permission wait", description: "How long an agent's question for permission waits for your answer.", control: { kind: "number", unit: "seconds", min: 0 } },
  "developer.github_refresh": { label: "GitHub refresh", description: "How often pull requests and checks are fetched from GitHub again.", control: { kind: "number", unit: "seconds", min: 0 } },
  "developer.desktop": { label: "Desktop actions", description: "zenip may open windows, dialogs and other programs on this computer.", control: onOff },
};

export interface SettingArea {
  id: string;
  title: string;
}

export interface SettingGroup {
  id: string;
  title: string;
  areas: SettingArea[];
}

// The page's groups, each with its areas (the first part of a key) in order; an area
// no group names (a newer server's) goes to Advanced.
export const settingGroups: SettingGroup[] = [
  { id: "general", title: "General", areas: [{ id: "server", title: "Server" }, { id: "privacy", title: "Privacy" }] },
  {
    id: "appearance",
    title: "Appearance",
    areas: [
      { id: "appearance", title: "Pages" },
      { id: "shortcuts", title: "Keyboard shortcuts" },
    ],
  },
  {
    id: "agents",
    title: "Agents",
    areas: [
      { id: "conversations", title: "Conversations" },
      { id: "agents", title: "Agent tools" },
      { id: "dictation", title: "Dictation" },
      { id: "herdr", title: "herdr" },
      { id: "superwhisper", title: "Superwhisper" },
    ],
  },
  {
    id: "integrations",
    title: "Integrations",
    areas: [
      { id: "github", title: "GitHub" },
      { id: "gitlab", title: "GitLab" },
      { id: "jira", title: "Jira" },
      { id: "confluence", title: "Confluence" },
      { id: "linear", title: "Linear" },
      { id: "slack", title: "Slack" },
      { id: "figma", title: "Figma" },
      { id: "jev", title: "jev" },
      { id: "editors", title: "Editors" },
      { id: "git", title: "Git" },
      { id: "plugins", title: "Plugins" },
    ],
  },
  {
    id: "advanced",
    title: "Advanced",
    areas: [
      { id: "developer", title: "Developer" },
      { id: "flags", title: "Experimental" },
    ],
  },
];

export const advancedGroup = "advanced";
