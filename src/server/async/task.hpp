#pragma once
// The coroutine type of the server's handlers, named without including Asio: headers
// that others include declare coroutines with it, and only the .cpp files that
// define or await them include Asio (compile time: Asio is heavy).
namespace boost::asio {
class any_io_executor;
template <typename T, typename Executor>
class awaitable;
}  // namespace boost::asio

namespace zenip::server::async {

template <class T>
using Task = boost::asio::awaitable<T, boost::asio::any_io_executor>;

}  // namespace zenip::server::async
