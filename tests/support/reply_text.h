// A reply as one string: what write_reply streams, collected whole.
#ifndef QOR_TESTS_SUPPORT_REPLY_TEXT_H_
#define QOR_TESTS_SUPPORT_REPLY_TEXT_H_

#include <string>
#include <string_view>

#include "qor-contracts/jsonrpc.h"

namespace qor::testing {

inline std::string reply_text(const RpcReply& reply) {
  std::string whole, buffer;
  write_reply(reply, buffer, [&whole](std::string_view bytes) {
    whole += bytes;
    return true;
  });
  return whole + buffer;
}

}  // namespace qor::testing

#endif  // QOR_TESTS_SUPPORT_REPLY_TEXT_H_
