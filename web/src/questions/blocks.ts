// Where the questions forms live: a page's questions block (answers written into the
// page file with `questions.send`, drafts kept with `questions.draft` so they survive
// a reload) and the questions blocks of an agent's message (`questions.answer`). After
// a send the form shows the block as the server wrote it.
import { call } from "../api";
import { el } from "../dom";
import type { Answer, QuestionsBlock } from "./form";
import { isStale, questionsForm } from "./form";

// Each block as the server found it: its body between the fences and what it reads as.
const readBlocks = async (body: string): Promise<QuestionsBlock[]> =>
  (await call("questions.read", { body })).blocks.map(({ source, data }) => ({ ...data, source }));

// The block a source text makes, read by the server.
async function readSource(source: string): Promise<QuestionsBlock | undefined> {
  return (await readBlocks("```questions\n" + source + (source.endsWith("\n") ? "" : "\n") + "```\n"))[0];
}

function dismissedAnswers(block: QuestionsBlock): Record<string, Answer> {
  return Object.fromEntries(
    block.questions.map((question) => {
      const answer = { ...question.answer };
      if ((answer.choice ?? []).length === 0 && answer.other == null) answer.dismissed = true;
      return [question.id, answer];
    }),
  );
}

export interface PagePlace {
  document: string;
  page: string;
  block: string;
  // The page is read again (a stale block).
  reload(): void;
}

export function pageQuestionsBlock(data: QuestionsBlock, source: string, place: PagePlace): HTMLElement {
  const slot = el("div", { class: "zq-slot", "data-block-key": place.block });
  let base = source;
  let timer: number | undefined;
  const draw = (block: QuestionsBlock): void => {
    const id = block.id ?? place.block;
    const send = async (answers: Record<string, Answer>): Promise<void> => {
      window.clearTimeout(timer);
      try {
        const sent = await call("questions.send", {
          document: place.document,
          page: place.page,
          block: place.block,
          base,
          answers,
        });
        base = sent.source.replace(/\r\n/g, "\n");
        const written = await readSource(base);
        if (written !== undefined) draw(written);
      } catch (error) {
        if (error instanceof Error && isStale(error.message)) window.setTimeout(() => place.reload(), 800);
        throw error;
      }
    };
    slot.replaceChildren(
      questionsForm(block, {
        send,
        setAside: () => send(dismissedAnswers(block)),
        draft: (answers) => {
          window.clearTimeout(timer);
          timer = window.setTimeout(() => {
            void call("questions.draft", { document: place.document, page: place.page, id, answers }).catch(() => undefined);
          }, 300);
        },
      }),
    );
  };
  draw(data);
  return slot;
}

export interface MessagePlace {
  thread: string;
  message: string;
  // The server's whole thread after an answer.
  changed(thread: unknown): void;
}

// What the human has picked in a message's forms but not sent, by thread, message and
// block: a message is drawn again whenever anything it shows changes, and the choices
// must survive that.
const unsent = new Map<string, Record<string, Answer>>();

// What the server read of the messages' bodies: a message is drawn again whenever
// anything it shows changes, and its forms must not vanish while a body already read is
// read once more. The newest bodies are kept.
const readMessages = new Map<string, QuestionsBlock[]>();
const keptBodies = 200;

function remember(body: string, blocks: QuestionsBlock[]): void {
  readMessages.delete(body);
  readMessages.set(body, blocks);
  for (const oldest of readMessages.keys()) {
    if (readMessages.size <= keptBodies) break;
    readMessages.delete(oldest);
  }
}

// The forms of an agent's message, under its text; nothing when it has no questions block.
export function messageQuestionsBlocks(body: string, place: MessagePlace): HTMLElement | null {
  if (!body.includes("```questions") && !body.includes("~~~questions")) return null;
  const slot = el("div", { class: "zq-message-blocks", "data-message": place.message });
  const draw = (blocks: QuestionsBlock[]): void => {
    slot.replaceChildren(
      ...blocks.map((block, index) => {
        const key = JSON.stringify([place.thread, place.message, index]);
        const send = async (answers: Record<string, Answer>): Promise<void> => {
          const thread = await call("questions.answer", {
            comment: place.thread,
            message: place.message,
            block: index,
            base: block.source ?? "",
            answers,
          });
          unsent.delete(key);
          place.changed(thread);
        };
        const kept = block.answered == null && block.closed == null ? unsent.get(key) : undefined;
        return questionsForm(kept === undefined ? block : { ...block, draft: kept }, {
          send,
          setAside: () => send(dismissedAnswers(block)),
          draft: (answers) => unsent.set(key, answers),
        });
      }),
    );
  };
  const known = readMessages.get(body);
  if (known !== undefined) {
    draw(known);
  } else {
    readBlocks(body).then((blocks) => {
      remember(body, blocks);
      draw(blocks);
    }, () => undefined);
  }
  return slot;
}
