/*
 * The source defines one function that parses the packed script twice (the outer JSON holds `code`
 * and `input`, itself JSON text) and runs the code as the body of a new function. Calls on
 * `client` and `request` record their results in one answer object, while the globals change in a
 * working copy that joins the answer at the end. An uncaught throw ends the script with its
 * message in `error`; the marker that `client.exit()` throws leaves `error` null. Either way, what
 * was recorded before is still answered. Values set are kept as text: 5 becomes "5", an object its
 * JSON, null and undefined the empty string.
 */
#pragma once
// The fixed JavaScript wrapper a request script runs in: it gives the script
// `client`, `request` and `response` and answers its Outcome as JSON text.
#include <string_view>

namespace zenip::requests {

// The script process first evaluates the source below, which only defines the function, and then
// calls it by this name with the packed script as its argument. The source spells the name itself,
// once to define the function and once to delete it, so a change here needs the same change there,
// or the call finds no function. Evaluating and calling are separate steps because the memory
// limit is set between them: growth is counted from the point where the wrapper is loaded. Because
// of the delete, one evaluation serves one call.
inline constexpr std::string_view script_entry_name = "zenipRequestScript";

// Runs the code with `client`, `request` and `response`, and answers the Outcome as
// JSON text. The entry removes itself from the global object first, so the script
// sees nothing of the wrapper.
inline constexpr std::string_view script_wrapper_source = R"JS(
globalThis.zenipRequestScript = function (packed) {
  delete globalThis.zenipRequestScript;
  const args = JSON.parse(packed);
  const state = JSON.parse(args.input);
  const globals = (state.globals && typeof state.globals === 'object') ? state.globals : {};
  const environment = (state.environment && typeof state.environment === 'object') ? state.environment : {};
  const answer = { set: [], variables: {}, tests: [], logs: [], error: null, globals: null };
  const own = (o, k) => Object.prototype.hasOwnProperty.call(o, k);
  const textOf = (v) => (v === undefined || v === null) ? '' : (typeof v === 'object' ? JSON.stringify(v) : String(v));
  const messageOf = (e) => {
    if (e !== null && e !== undefined && e.message !== undefined && e.message !== null && String(e.message) !== '') {
      return String(e.message);
    }
    return String(e);
  };
  const exitMarker = { zenipExit: true };
  const client = {
    global: {
      set(name, value) {
        name = String(name);
        globals[name] = textOf(value);
        if (!answer.set.includes(name)) answer.set.push(name);
      },
      get(name) { return own(globals, name) ? globals[name] : null; },
      isEmpty() { return Object.keys(globals).length === 0; },
      clear(name) { delete globals[name]; },
      clearAll() { for (const k of Object.keys(globals)) delete globals[k]; },
    },
    test(name, check) {
      const entry = { name: String(name), ok: true };
      try {
        if (check() === false) entry.ok = false;
      } catch (e) {
        entry.ok = false;
        entry.error = messageOf(e);
      }
      answer.tests.push(entry);
    },
    assert(condition, text) { if (!condition) throw new Error(text ? text : 'assertion failed'); },
    log(...values) {
      answer.logs.push(values.map((v) => {
        if (typeof v === 'string') return v;
        const json = JSON.stringify(v);
        return json === undefined ? '' : json;
      }).join(' '));
    },
    exit() { throw exitMarker; },
  };
  const request = {
    method: state.request.method,
    url: { getRaw() { return state.request.url; }, tryGetSubstituted() { return state.request.url; } },
    variables: {
      set(name, value) { answer.variables[String(name)] = textOf(value); },
      get(name) { return own(answer.variables, name) ? answer.variables[name] : null; },
    },
    environment: { get(name) { return own(environment, name) ? environment[name] : null; } },
  };
  let response;
  if (state.response !== null && state.response !== undefined) {
    const headers = state.response.headers || [];
    const raw = state.response.body;
    let body = raw;
    if (raw !== null && raw !== '') {
      try { body = JSON.parse(raw); } catch (e) { body = raw; }
    }
    const lower = (s) => String(s).toLowerCase();
    const typeHeader = headers.find((h) => lower(h[0]) === 'content-type');
    const type = typeHeader ? typeHeader[1] : '';
    const semicolon = type.indexOf(';');
    const found = /charset=([^;]*)/i.exec(type);
    response = {
      status: state.response.status,
      body,
      headers: {
        valueOf(name) {
          const h = headers.find((x) => lower(x[0]) === lower(name));
          return h ? h[1] : null;
        },
        valuesOf(name) { return headers.filter((x) => lower(x[0]) === lower(name)).map((x) => x[1]); },
      },
      contentType: {
        mimeType: (semicolon < 0 ? type : type.slice(0, semicolon)).trim(),
        charset: found ? found[1].trim() : '',
      },
    };
  }
  try {
    const body = new Function('client', 'request', 'response', args.code);
    body(client, request, response);
  } catch (e) {
    if (!(e && e.zenipExit)) answer.error = messageOf(e);
  }
  answer.globals = globals;
  return JSON.stringify(answer);
};
)JS";

}  // namespace zenip::requests
