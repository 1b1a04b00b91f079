// zenip for opencode. It tells zenip when a subagent (a child session) starts and
// ends, and how many tokens each answer used; it hands every permission request to
// zenip for the human to decide; and it asks zenip whether an idle session should
// go on.
// Written by `zenip integration install opencode`; removed by
// `zenip integration uninstall opencode`. Without a zenip server it does nothing.
const ZENIP = @ZENIP_PROGRAM@;

const hasBun = () => typeof Bun !== "undefined" && typeof Bun.spawn === "function";

// Starts `zenip hook <event>` with the event's JSON on standard input. The program
// is started directly, never through a shell.
const startHook = (event, input, wantOutput) =>
  Bun.spawn([ZENIP, "hook", event], {
    stdin: new Response(JSON.stringify(input)),
    stdout: wantOutput ? "pipe" : "ignore",
    stderr: "ignore",
  });

// A quiet run whose answer nobody reads; it never throws.
const tell = async (event, input) => {
  try {
    if (!hasBun()) return;
    await startHook(event, input, false).exited;
  } catch {}
};

// A run whose standard output is the answer, parsed as JSON.
const askJson = async (event, input) => {
  const proc = startHook(event, input, true);
  const text = await new Response(proc.stdout).text();
  await proc.exited;
  return JSON.parse(text);
};

const count = (value) => (typeof value === "number" && Number.isFinite(value) ? value : 0);
const list = (value) => (Array.isArray(value) ? value : []);
const subagentKind = (title) => {
  const match = /@(\S+) subagent/.exec(typeof title === "string" ? title : "");
  return match ? match[1] : "subagent";
};

export const ZenipPlugin = async ({ $, client, serverUrl, directory }) => {
  const children = new Map();
  const asking = new Map();
  const sent = new Map();
  const held = new Set();
  let providers;

  const contextSize = async (providerID, modelID) => {
    if (providers === undefined) {
      try {
        const answer = await client.config.providers();
        providers = list(answer?.data?.providers ?? answer?.providers);
      } catch {
        return undefined;
      }
    }
    const provider = providers.find((p) => p?.id === providerID);
    const models = provider?.models;
    const model = Array.isArray(models) ? models.find((m) => m?.id === modelID) : models?.[modelID];
    const size = model?.limit?.context;
    return typeof size === "number" ? size : undefined;
  };

  const permission = async (request) => {
    try {
      if (!hasBun() || !serverUrl || !request) return;
      const options = [{ id: "once", label: "Allow once", behavior: "allow" }];
      const always = list(request.always);
      if (always.length > 0) {
        options.push({ id: "always", label: "Always allow " + always.join(", "), behavior: "allow" });
      }
      options.push({ id: "reject", label: "Deny", behavior: "deny" });
      const child = children.get(request.sessionID);
      const summary = list(request.patterns).join(", ");
      const input = {
        session_id: child ? child.session_id : request.sessionID,
        agent_id: child ? request.sessionID : undefined,
        key: "opencode-" + request.id,
        tool: request.permission,
        summary: summary === "" ? undefined : summary,
        input: { patterns: request.patterns, metadata: request.metadata },
        options,
      };
      let text;
      try {
        const proc = startHook("permission-ask", input, true);
        asking.set(request.id, proc);
        text = await new Response(proc.stdout).text();
      } finally {
        asking.delete(request.id);
      }
      if (text.trim() === "") return;
      let answer;
      try {
        answer = JSON.parse(text);
      } catch {
        return;
      }
      const reply = answer?.option === "always" ? "always" : answer?.behavior === "allow" ? "once" : "reject";
      const url = new URL("/permission/" + encodeURIComponent(String(request.id)) + "/reply", serverUrl);
      if (directory) url.searchParams.set("directory", directory);
      await fetch(url, {
        method: "POST",
        headers: { "content-type": "application/json" },
        body: JSON.stringify({ reply, message: answer?.message }),
      });
    } catch {}
  };

  const tokens = async (info) => {
    if (info?.role !== "assistant" || !(count(info.tokens?.output) > 0)) return;
    const t = info.tokens;
    const used = count(t.input) + count(t.output) + count(t.reasoning) + count(t.cache?.read) + count(t.cache?.write);
    const limit = await contextSize(info.providerID, info.modelID);
    if (!(used > 0) || limit === undefined || sent.get(info.sessionID) === used) return;
    sent.set(info.sessionID, used);
    await tell("context", { session_id: info.sessionID, tokens: used, limit });
  };

  const created = async (info) => {
    if (!info?.parentID) return;
    const record = { session_id: info.parentID, agent_id: info.id, agent_type: subagentKind(info.title) };
    children.set(info.id, record);
    await tell("subagent-start", { ...record, agent_description: info.title });
  };

  const stop = async (sessionID) => {
    const again = held.delete(sessionID);
    let answer;
    try {
      if (!hasBun()) return;
      answer = await askJson("stop", { session_id: sessionID, stop_hook_active: again });
    } catch {
      return;
    }
    if (answer?.decision !== "block" || !answer.reason) return;
    held.add(sessionID);
    try {
      const prompt = client.session.promptAsync ?? client.session.prompt;
      const call = prompt.call(client.session, {
        path: { id: sessionID },
        body: { parts: [{ type: "text", text: String(answer.reason) }] },
        query: directory ? { directory } : undefined,
      });
      Promise.resolve(call).catch(() => {});
    } catch {}
  };

  const ended = async (type, properties) => {
    const id = properties?.sessionID ?? properties?.info?.id;
    if (id === undefined) return;
    const child = children.get(id);
    if (child) {
      children.delete(id);
      await tell("subagent-stop", child);
      return;
    }
    if (type === "session.idle") await stop(id);
  };

  return {
    event: async ({ event }) => {
      try {
        const properties = event?.properties;
        switch (event?.type) {
          case "permission.asked":
            permission(properties);
            break;
          case "permission.replied": {
            const proc = asking.get(properties?.requestID);
            if (proc) proc.kill();
            break;
          }
          case "message.updated":
            await tokens(properties?.info);
            break;
          case "session.created":
            await created(properties?.info);
            break;
          case "session.idle":
          case "session.deleted":
            await ended(event.type, properties);
            break;
        }
      } catch {}
    },
  };
};
