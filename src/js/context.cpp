// The only file that includes SpiderMonkey: keep it that way, its headers are heavy.
#include "js/context.hpp"

#include <jsapi.h>
#include <jsfriendapi.h>
#include <js/Array.h>
#include <js/BuildId.h>
#include <js/CallAndConstruct.h>
#include <js/CharacterEncoding.h>
#include <js/CompilationAndEvaluation.h>
#include <js/CompileOptions.h>
#include <js/Context.h>
#include <js/ContextOptions.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/GlobalObject.h>
#include <js/Initialization.h>
#include <js/Interrupt.h>
#include <js/Promise.h>
#include <js/PropertyAndElement.h>
#include <js/Realm.h>
#include <js/SourceText.h>
#include <js/Stack.h>
#include <js/String.h>
#include <js/Transcoding.h>
#include <js/experimental/JSStencil.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <vector>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

#include "core/env.hpp"

namespace zenip::js {
namespace {

// The engine is started once per process, and it must be started, and its first
// context made, by one thread at a time: creation is serialised by one lock.
std::mutex& creation_lock() {
  static std::mutex lock;
  return lock;
}

void shut_engine_down();

// What a compiled script is checked against when read back: the engine's version. A
// script compiled by another build of the engine is refused rather than run.
bool engine_build_id(JS::BuildIdCharVector* id) {
  const char* version = JS_GetImplementationVersion();
  static constexpr std::string_view prefix = "zenip:";
  return id->append(prefix.data(), prefix.size()) && id->append(version, std::strlen(version));
}

std::atomic<bool> spectre_defences_left_out{false};

// What compile_without_spectre_defences asked for, applied to a new context's engine.
void apply_spectre_choice(JSContext* cx) {
  if (!spectre_defences_left_out.load()) return;
  for (JSJitCompilerOption option :
       {JSJITCOMPILER_SPECTRE_INDEX_MASKING, JSJITCOMPILER_SPECTRE_OBJECT_MITIGATIONS,
        JSJITCOMPILER_SPECTRE_STRING_MITIGATIONS, JSJITCOMPILER_SPECTRE_VALUE_MASKING,
        JSJITCOMPILER_SPECTRE_JIT_TO_CXX_CALLS}) {
    JS_SetGlobalJitCompilerOption(cx, option, 0);
  }
}

// The optimising compiler inlines a called function into its caller readily only
// when the function's bytecode is at most this long. The engine's own bound, 130
// bytes, leaves out most functions of a bundled library such as Mermaid's (its
// parsers' steps, its configuration copy), each call of which then costs a call of
// compiled code; with this bound a warm Mermaid check takes about a sixth less.
constexpr std::uint32_t inlined_bytecode_limit = 1000;

// The compiler's options hold for the whole process: they are set once, at the first
// context, before any script is compiled.
void apply_compiler_tuning(JSContext* cx) {
  static const bool applied = [cx] {
    JS_SetGlobalJitCompilerOption(cx, JSJITCOMPILER_INLINING_BYTECODE_MAX_LENGTH, inlined_bytecode_limit);
    return true;
  }();
  (void)applied;
}

// By default the engine records the script's stack at every promise it makes and
// every job it queues, so that an error's `stack` could name the async callers that
// led to it. Nothing here reads a stack (a failure is one line: its message), and the
// recording is most of what a promise costs: a call of an async function that returns
// a promise to C++ takes about twice as long with it, and so does a warm Mermaid
// check, a few awaits deep.
void leave_out_async_stacks(JSContext* cx) { JS::ContextOptionsRef(cx).setAsyncStack(false); }

bool engine_was_started = false;  // under creation_lock

// Started at the first context; shut down in order when the process exits.
bool engine_started() {
  static const bool started = [] {
    if (!JS_Init()) return false;
    JS::SetProcessBuildIdOp(engine_build_id);
    engine_was_started = true;
    return true;
  }();
  return started;
}

// Every context alive in the process. The engine's own static teardown crashes while
// its helper threads run, so at exit the contexts are stopped and freed, and the
// engine is shut down before that teardown comes.
struct EngineLife {
  std::mutex mutex;
  std::condition_variable changed;
  std::set<Context::Impl*> interruptible;  // contexts not yet being destroyed
  std::size_t live = 0;                    // contexts not yet destroyed
  bool exiting = false;
  std::vector<std::function<void()>> exit_hooks;
};

EngineLife& engine_life() {
  static auto* life = new EngineLife;  // never destroyed: the exit handler uses it
  return *life;
}

// Copies out of the engine stop at this depth and after this many values, so that a
// cyclic or huge result cannot exhaust the program's memory.
constexpr int max_copy_depth = 32;
constexpr std::size_t max_copy_values = 100000;

const char* const interrupted_text = "interrupted at the deadline";

// The stack the calling thread has, so that the engine's quota never exceeds it.
std::size_t current_stack_size() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  void* base = nullptr;
  std::size_t size = 0;
  pthread_attr_getstack(&attr, &base, &size);
  pthread_attr_destroy(&attr);
  return size;
}

std::size_t stack_quota(std::size_t wanted) {
  const std::size_t have = current_stack_size();
  if (have == 0) return wanted;
  const std::size_t usable = have > 2 * mebibyte ? have - mebibyte : have / 2;
  return std::min(wanted, usable);
}

const JSClass global_class = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr, nullptr};

}  // namespace

// Named (not anonymous) because Context::Impl holds them.
namespace context_parts {

// Sleeps until the deadline of the running call, then asks the engine to consult its
// interrupt handler, and asks again every few milliseconds while the call goes on, so
// that the jobs a call drains are stopped too.
class Watchdog {
 public:
  explicit Watchdog(JSContext* cx) : cx_(cx) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  // Wakes the watching thread only when it sleeps past the new deadline: calls that
  // follow each other each set a later deadline, and the watcher, waking at the
  // earlier one, goes back to sleep until the one in force, so a call costs no
  // wake-up of another thread.
  void arm(Clock::time_point deadline) {
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      deadline_ = deadline;
      if (!thread_.joinable()) thread_ = std::thread([this] { watch(); });
      wake = deadline < sleeping_until_;
      if (wake) ++wakes_;
    }
    if (wake) wake_.notify_all();
  }

  void disarm() {
    std::lock_guard lock(mutex_);
    deadline_.reset();
  }

 private:
  void watch() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      const Clock::time_point now = clock::steady_now();
      // What wakes a sleep before its time: the end, or a deadline set sooner than it.
      const auto woken = [this, seen = wakes_] { return stop_ || wakes_ != seen; };
      if (!deadline_) {
        sleeping_until_ = Clock::time_point::max();
        wake_.wait(lock);
      } else if (now < *deadline_) {
        sleeping_until_ = *deadline_;
        clock::wait_until(wake_, lock, sleeping_until_, woken);
      } else {
        JS_RequestInterruptCallback(cx_);
        sleeping_until_ = now + std::chrono::milliseconds(10);
        clock::wait_until(wake_, lock, sleeping_until_, woken);
      }
    }
  }

  JSContext* cx_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Clock::time_point> deadline_;
  // When the watching thread wakes by itself next (never: max).
  Clock::time_point sleeping_until_ = Clock::time_point::max();
  // How many times a deadline sooner than the sleep has woken the watching thread.
  std::uint64_t wakes_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

// Jobs that throw are reported through this: the exception is dropped, so that one
// failing job does not stop the others.
struct DropJobErrors : ::js::ScriptEnvironmentPreparer {
  void invoke(JS::HandleObject global, Closure& closure) override {
    JSContext* cx = context;
    JSAutoRealm realm(cx, global);
    if (!closure(cx)) JS_ClearPendingException(cx);
  }
  JSContext* context = nullptr;
};

}  // namespace context_parts

struct Context::Impl {
  JSContext* cx = nullptr;
  std::optional<JS::PersistentRootedObject> global;
  std::unique_ptr<context_parts::Watchdog> watchdog;
  context_parts::DropJobErrors job_errors;
  // Nanoseconds of the steady clock; max when no call runs.
  std::atomic<Clock::rep> deadline{std::numeric_limits<Clock::rep>::max()};
  bool interrupted = false;
  bool draining = false;
  std::atomic<bool> stopping{false};  // the process exits: stop whatever runs

  Impl() {
    auto& life = engine_life();
    std::lock_guard lock(life.mutex);
    ++life.live;
  }

  ~Impl() {
    auto& life = engine_life();
    {
      std::lock_guard lock(life.mutex);
      life.interruptible.erase(this);
    }
    watchdog.reset();  // no interrupt request may reach a context being destroyed
    global.reset();
    if (cx) JS_DestroyContext(cx);
    {
      std::lock_guard lock(life.mutex);
      --life.live;
    }
    life.changed.notify_all();
  }

  bool past_deadline() const {
    return clock::steady_now().time_since_epoch().count() >= deadline.load(std::memory_order_relaxed);
  }

  void run_jobs() {
    draining = true;
    ::js::RunJobs(cx);
    draining = false;
  }
};

namespace {

// At exit: lets the owners of engine threads end them, stops every running script,
// waits for the contexts to be freed, then shuts the engine down. A context that is
// not freed within a generous bound leaves the engine up rather than freeing it under
// a running thread.
void shut_engine_down() {
  auto& life = engine_life();
  std::vector<std::function<void()>> hooks;
  bool started = false;
  {
    // Waits for a context being made, the engine's start with the first: past this
    // point no thread starts the engine or makes a context.
    std::lock_guard creation(creation_lock());
    std::lock_guard lock(life.mutex);
    life.exiting = true;
    hooks = life.exit_hooks;
    started = engine_was_started;
  }
  for (const auto& hook : hooks) hook();
  if (!started) return;
  const auto give_up = clock::steady_now() + std::chrono::seconds(10);
  std::unique_lock lock(life.mutex);
  while (life.live > 0) {
    for (Context::Impl* impl : life.interruptible) {
      impl->stopping = true;
      JS_RequestInterruptCallback(impl->cx);
    }
    if (clock::steady_now() >= give_up) return;
    // seam: timed wait: a pulse of real time that asks the scripts again
    life.changed.wait_for(lock, std::chrono::milliseconds(20));
  }
  lock.unlock();
  JS_ShutDown();
}

// Runs on the context's thread whenever the engine consults it; stops the script
// (uncatchably) once the running call's deadline has passed.
bool on_interrupt(JSContext* cx) {
  auto* impl = static_cast<Context::Impl*>(JS_GetContextPrivate(cx));
  if (impl == nullptr) return true;
  if (!impl->stopping && !impl->past_deadline()) return true;
  impl->interrupted = true;
  // Only while the queue drains: a stop requested outside the drain would stay
  // pending and keep the next drain from running at all.
  if (impl->draining) ::js::StopDrainingJobQueue(cx);
  return false;
}

// Puts the deadline in force for one operation and lifts it afterwards.
class DeadlineScope {
 public:
  DeadlineScope(Context::Impl& impl, Deadline deadline) : impl_(impl), armed_(deadline.has_value()) {
    impl_.interrupted = false;
    if (!armed_) return;
    impl_.deadline.store(deadline->time_since_epoch().count());
    if (!impl_.watchdog) impl_.watchdog = std::make_unique<context_parts::Watchdog>(impl_.cx);
    impl_.watchdog->arm(*deadline);
  }
  ~DeadlineScope() {
    if (!armed_) return;
    impl_.watchdog->disarm();
    impl_.deadline.store(std::numeric_limits<Clock::rep>::max());
  }
  DeadlineScope(const DeadlineScope&) = delete;
  DeadlineScope& operator=(const DeadlineScope&) = delete;

 private:
  Context::Impl& impl_;
  bool armed_;
};

std::string first_line(std::string text) {
  if (auto end = text.find('\n'); end != std::string::npos) text.erase(end);
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

// One line naming a thrown value: "TypeError: message" for an Error object, the
// engine's own wording for anything else. Never runs script.
std::string describe_thrown(JSContext* cx, const JS::ExceptionStack& thrown) {
  JS::ErrorReportBuilder report(cx);
  if (!report.init(cx, thrown, JS::ErrorReportBuilder::NoSideEffects) || !report.toStringResult()) {
    JS_ClearPendingException(cx);
    return "an exception that could not be described";
  }
  return first_line(report.toStringResult().c_str());
}

// The failure of an engine call that returned false.
Failure pending_failure(Context::Impl& impl, Stage stage) {
  JSContext* cx = impl.cx;
  if (!JS_IsExceptionPending(cx)) {
    if (impl.interrupted) return {stage, Cause::interrupted, interrupted_text};
    return {stage, Cause::engine, "the engine stopped the script without an error"};
  }
  if (JS_IsThrowingOutOfMemory(cx)) {
    JS_ClearPendingException(cx);
    return {stage, Cause::out_of_memory, "out of memory"};
  }
  JS::ExceptionStack thrown(cx);
  if (!JS::StealPendingExceptionStack(cx, &thrown)) {
    JS_ClearPendingException(cx);
    return {stage, Cause::thrown, "an exception that could not be read"};
  }
  return {stage, Cause::thrown, describe_thrown(cx, thrown)};
}

const char* kind_phrase(const JS::Value& value) {
  if (value.isUndefined()) return "undefined";
  if (value.isNull()) return "null";
  if (value.isBoolean()) return "a boolean";
  if (value.isNumber()) return "a number";
  if (value.isString()) return "a string";
  if (value.isSymbol()) return "a symbol";
  if (value.isBigInt()) return "a big integer";
  if (value.isObject() && JS::IsCallable(&value.toObject())) return "a function";
  return "an object";
}

bool copy_string(JSContext* cx, JSString* string, std::string& out) {
  JSLinearString* linear = JS_EnsureLinearString(cx, string);
  if (linear == nullptr) return false;
  out.resize(JS::GetDeflatedUTF8StringLength(linear));
  JS::DeflateStringToUTF8Buffer(linear, mozilla::Span<char>(out.data(), out.size()));
  return true;
}

bool make_string(JSContext* cx, std::string_view text, JS::MutableHandleString out) {
  out.set(JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(text.data(), text.size())));
  return out != nullptr;
}

// Reads property `name` (UTF-8) of `object`; false with a pending exception on failure.
bool get_property(JSContext* cx, JS::HandleObject object, std::string_view name, JS::MutableHandleValue out) {
  JS::RootedString key(cx);
  JS::RootedId id(cx);
  return make_string(cx, name, &key) && JS_StringToId(cx, key, &id) && JS_GetPropertyById(cx, object, id, out);
}

struct Copier {
  JSContext* cx;
  std::size_t budget = max_copy_values;

  bool copy(JS::HandleValue value, Value& out, int depth) {
    if (budget == 0) return true;
    --budget;
    if (value.isUndefined()) {
      out.kind = ValueKind::undefined;
    } else if (value.isNull()) {
      out.kind = ValueKind::null;
    } else if (value.isBoolean()) {
      out.kind = ValueKind::boolean;
      out.boolean = value.toBoolean();
    } else if (value.isNumber()) {
      out.kind = ValueKind::number;
      out.number = value.toNumber();
    } else if (value.isString()) {
      out.kind = ValueKind::string;
      return copy_string(cx, value.toString(), out.text);
    } else if (value.isObject()) {
      return copy_object(value, out, depth);
    } else {
      out.kind = ValueKind::other;
    }
    return true;
  }

  bool copy_object(JS::HandleValue value, Value& out, int depth) {
    out.kind = ValueKind::object;
    JS::RootedObject object(cx, &value.toObject());
    out.callable = JS::IsCallable(object);
    if (!JS::IsArrayObject(cx, object, &out.array)) return false;
    if (depth >= max_copy_depth) return true;
    JS::Rooted<JS::IdVector> ids(cx, JS::IdVector(cx));
    if (!JS_Enumerate(cx, object, &ids)) return false;
    JS::RootedValue key(cx);
    JS::RootedValue member(cx);
    for (std::size_t i = 0; i < ids.length() && budget > 0; ++i) {
      std::string name;
      if (!JS_IdToValue(cx, ids[i], &key)) return false;
      if (key.isInt32()) {
        name = std::to_string(key.toInt32());
      } else if (key.isString()) {
        if (!copy_string(cx, key.toString(), name)) return false;
      } else {
        continue;  // symbols have no name to copy
      }
      if (!JS_GetPropertyById(cx, object, ids[i], &member)) return false;
      Value copied;
      if (!copy(member, copied, depth + 1)) return false;
      out.members.emplace_back(std::move(name), std::move(copied));
    }
    return true;
  }
};

std::expected<Value, Failure> copy_out(Context::Impl& impl, JS::HandleValue value) {
  Copier copier{impl.cx};
  Value out;
  if (!copier.copy(value, out, 0)) return std::unexpected(pending_failure(impl, Stage::convert));
  return out;
}

}  // namespace

Context::Context(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Context::Context(Context&&) noexcept = default;
Context& Context::operator=(Context&&) noexcept = default;
Context::~Context() = default;

std::expected<Context, Failure> Context::create(const Limits& limits) {
  auto fail = [](const char* description) {
    return std::unexpected(Failure{Stage::engine, Cause::engine, description});
  };
  end_engine_in_order_at_exit();
  std::lock_guard lock(creation_lock());
  // Checked first: an engine started while the process exits would run under its teardown.
  if (engine_life().exiting) return fail("the engine is shutting down");
  if (!engine_started()) return fail("the engine could not be started");
  auto impl = std::make_unique<Impl>();
  const auto heap = static_cast<std::uint32_t>(std::min<std::size_t>(limits.heap_bytes, UINT32_MAX));
  impl->cx = JS_NewContext(heap);
  JSContext* cx = impl->cx;
  if (cx == nullptr) return fail("the engine could not create a runtime");
  JS_SetContextPrivate(cx, impl.get());
  JS_SetGCParameter(cx, JSGC_MAX_BYTES, heap);
  apply_spectre_choice(cx);
  apply_compiler_tuning(cx);
  leave_out_async_stacks(cx);
  JS_SetNativeStackQuota(cx, stack_quota(limits.stack_bytes));
  // The job queue must exist before the self-hosted code is set up.
  if (!::js::UseInternalJobQueues(cx)) return fail("the engine could not make its job queue");
  if (!JS::InitSelfHostedCode(cx)) return fail("the engine could not set up its built-in code");
  impl->job_errors.context = cx;
  ::js::SetScriptEnvironmentPreparer(cx, &impl->job_errors);
  if (!JS_AddInterruptCallback(cx, on_interrupt)) return fail("the engine refused an interrupt handler");
  JS::RealmOptions options;
  JSObject* global = JS_NewGlobalObject(cx, &global_class, nullptr, JS::FireOnNewGlobalHook, options);
  if (global == nullptr) return fail("out of memory creating the global object");
  impl->global.emplace(cx, global);
  JSAutoRealm realm(cx, global);
  if (!JS::InitRealmStandardClasses(cx)) return fail("out of memory creating the standard built-ins");
  {
    auto& life = engine_life();
    std::lock_guard lock(life.mutex);
    life.interruptible.insert(impl.get());
  }
  return Context(std::move(impl));
}

std::expected<Value, Failure> Context::evaluate(std::string_view source, std::string_view name, Deadline deadline) {
  Impl& impl = *impl_;
  JSContext* cx = impl.cx;
  JSAutoRealm realm(cx, *impl.global);
  DeadlineScope scope(impl, deadline);
  const std::string file(name);
  JS::CompileOptions options(cx);
  options.setFileAndLine(file.c_str(), 1);
  options.setForceStrictMode();
  JS::SourceText<mozilla::Utf8Unit> text;
  JS::RootedValue result(cx);
  if (!text.init(cx, source.data(), source.size(), JS::SourceOwnership::Borrowed) ||
      !JS::Evaluate(cx, options, text, &result)) {
    return std::unexpected(pending_failure(impl, Stage::script));
  }
  impl.run_jobs();
  if (impl.interrupted) return std::unexpected(Failure{Stage::script, Cause::interrupted, interrupted_text});
  auto copied = copy_out(impl, result);
  if (!copied) copied.error().stage = Stage::script;
  return copied;
}

namespace {

void set_script_options(JS::CompileOptions& options, const std::string& file) {
  options.setFileAndLine(file.c_str(), 1);
  options.setForceStrictMode();
}

// Runs an instantiated script and what it queued; gives its completion value.
std::expected<Value, Failure> run_script(Context::Impl& impl, JS::HandleScript script) {
  JSContext* cx = impl.cx;
  JS::RootedValue result(cx);
  if (!JS_ExecuteScript(cx, script, &result)) return std::unexpected(pending_failure(impl, Stage::script));
  impl.run_jobs();
  if (impl.interrupted) return std::unexpected(Failure{Stage::script, Cause::interrupted, interrupted_text});
  auto copied = copy_out(impl, result);
  if (!copied) copied.error().stage = Stage::script;
  return copied;
}

// Instantiates a compiled script in the context's global and runs it.
std::expected<Value, Failure> run_stencil(Context::Impl& impl, const JS::CompileOptions& options, JS::Stencil* stencil) {
  JS::InstantiateOptions instantiate(options);
  JS::RootedScript script(impl.cx, JS::InstantiateGlobalStencil(impl.cx, instantiate, stencil));
  if (!script) return std::unexpected(pending_failure(impl, Stage::script));
  return run_script(impl, script);
}

}  // namespace

std::expected<Value, Failure> Context::evaluate(std::string_view source, std::string_view name, std::string& compiled,
                                               Deadline deadline) {
  Impl& impl = *impl_;
  JSContext* cx = impl.cx;
  JSAutoRealm realm(cx, *impl.global);
  DeadlineScope scope(impl, deadline);
  const std::string file(name);
  JS::CompileOptions options(cx);
  set_script_options(options, file);
  JS::SourceText<mozilla::Utf8Unit> text;
  if (!text.init(cx, source.data(), source.size(), JS::SourceOwnership::Borrowed))
    return std::unexpected(pending_failure(impl, Stage::script));
  RefPtr<JS::Stencil> stencil = JS::CompileGlobalScriptToStencil(cx, options, text);
  if (!stencil) return std::unexpected(pending_failure(impl, Stage::script));
  // Encoded before it runs: the script's own run may leave nothing else to encode.
  compiled.clear();
  JS::TranscodeBuffer buffer;
  if (JS::EncodeStencil(cx, stencil.get(), buffer) == JS::TranscodeResult::Ok) {
    compiled.assign(reinterpret_cast<const char*>(buffer.begin()), buffer.length());
  } else {
    JS_ClearPendingException(cx);  // no compiled form to keep; the script still runs
  }
  return run_stencil(impl, options, stencil.get());
}

std::optional<std::expected<Value, Failure>> Context::evaluate_compiled(std::string_view compiled, std::string_view name,
                                                                        Deadline deadline) {
  Impl& impl = *impl_;
  JSContext* cx = impl.cx;
  JSAutoRealm realm(cx, *impl.global);
  DeadlineScope scope(impl, deadline);
  const std::string file(name);
  JS::CompileOptions options(cx);
  set_script_options(options, file);
  JS::DecodeOptions decode(options);
  JS::TranscodeRange range(reinterpret_cast<const std::uint8_t*>(compiled.data()), compiled.size());
  JS::Stencil* decoded = nullptr;
  if (JS::DecodeStencil(cx, decode, range, &decoded) != JS::TranscodeResult::Ok || decoded == nullptr) {
    JS_ClearPendingException(cx);
    return std::nullopt;
  }
  RefPtr<JS::Stencil> stencil = already_AddRefed<JS::Stencil>(decoded);  // the decoder's reference
  return run_stencil(impl, options, stencil.get());
}

std::expected<Answer, Failure> Context::call(const Target& target, std::string_view argument, Deadline deadline) {
  Impl& impl = *impl_;
  JSContext* cx = impl.cx;
  JSAutoRealm realm(cx, *impl.global);
  DeadlineScope scope(impl, deadline);
  auto fail = [](Stage stage, Cause cause, std::string description) {
    return std::unexpected(Failure{stage, cause, std::move(description)});
  };

  JS::RootedObject holder(cx, *impl.global);
  JS::RootedValue found(cx);
  std::string path = target.function;
  if (!target.object.empty()) {
    if (!get_property(cx, holder, target.object, &found)) return std::unexpected(pending_failure(impl, Stage::target));
    if (!found.isObject()) {
      return fail(Stage::target, Cause::wrong_type,
                  "`" + target.object + "` is " + kind_phrase(found) + ", not an object");
    }
    holder = &found.toObject();
    path = target.object + "." + target.function;
  }
  JS::RootedValue function(cx);
  if (!get_property(cx, holder, target.function, &function)) {
    return std::unexpected(pending_failure(impl, Stage::entry));
  }
  if (!function.isObject() || !JS::IsCallable(&function.toObject())) {
    return fail(Stage::entry, Cause::wrong_type, "`" + path + "` is " + kind_phrase(function) + ", not a function");
  }

  JS::RootedString text(cx);
  if (!make_string(cx, argument, &text)) return std::unexpected(pending_failure(impl, Stage::call));
  JS::RootedValueArray<1> args(cx);
  args[0].setString(text);
  JS::RootedValue result(cx);
  if (!JS_CallFunctionValue(cx, holder, function, args, &result)) {
    return std::unexpected(pending_failure(impl, Stage::call));
  }

  JS::RootedObject promise(cx, result.isObject() ? &result.toObject() : nullptr);
  const bool promised = promise && JS::IsPromiseObject(promise);
  impl.run_jobs();
  if (!promised) {
    // What it returned stands, unless the jobs it queued had to be stopped.
    if (impl.interrupted) return fail(Stage::settle, Cause::interrupted, interrupted_text);
    auto copied = copy_out(impl, result);
    if (!copied) return std::unexpected(copied.error());
    return Answer{std::move(*copied), false};
  }
  switch (JS::GetPromiseState(promise)) {
    case JS::PromiseState::Fulfilled: {
      JS::RootedValue value(cx, JS::GetPromiseResult(promise));
      auto copied = copy_out(impl, value);
      if (!copied) return std::unexpected(copied.error());
      return Answer{std::move(*copied), true};
    }
    case JS::PromiseState::Rejected: {
      JS::RootedValue reason(cx, JS::GetPromiseResult(promise));
      JS::RootedObject no_stack(cx);
      return fail(Stage::settle, Cause::thrown, describe_thrown(cx, JS::ExceptionStack(cx, reason, no_stack)));
    }
    case JS::PromiseState::Pending:
      break;
  }
  if (impl.interrupted) return fail(Stage::settle, Cause::interrupted, interrupted_text);
  return fail(Stage::settle, Cause::unsettled, "the promise is still pending and no job is left that could settle it");
}

void compile_without_spectre_defences() { spectre_defences_left_out.store(true); }

void end_engine_in_order_at_exit() {
  static const bool registered = [] { return std::atexit(shut_engine_down) == 0; }();
  (void)registered;
}

void at_engine_exit(std::function<void()> hook) {
  auto& life = engine_life();
  std::lock_guard lock(life.mutex);
  life.exit_hooks.push_back(std::move(hook));
}

void Context::run_jobs(Deadline deadline) {
  JSAutoRealm realm(impl_->cx, *impl_->global);
  DeadlineScope scope(*impl_, deadline);
  impl_->run_jobs();
}

}  // namespace zenip::js
