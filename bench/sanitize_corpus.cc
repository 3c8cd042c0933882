#include "sanitize_corpus.h"

#include "qor-text/unicode_text.h"

#include <array>
#include <cstdint>
#include <string>

namespace qor::bench {
namespace {

// Appends whole units until the text has at least `chars` characters, then
// cuts it back to exactly that many.
std::string fill(std::string_view head, std::string_view unit, std::string_view tail,
                 std::size_t chars) {
  std::string text(head);
  std::size_t unit_chars = utf8::count_chars(unit);
  std::size_t have = utf8::count_chars(head);
  std::size_t tail_chars = utf8::count_chars(tail);
  while (have + tail_chars < chars) {
    text.append(unit);
    have += unit_chars;
  }
  text.append(tail);
  text.resize(utf8::prefix_bytes(text, chars));
  return text;
}

// A small deterministic generator (SplitMix64), so the corpus is the same
// on every machine and library version.
class Random {
 public:
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  bool chance(std::size_t percent) { return below(100) < percent; }
  template <typename T, std::size_t N>
  const T& pick(const std::array<T, N>& items) { return items[below(N)]; }

  std::string token(std::size_t length) {
    static constexpr std::string_view ALPHABET =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += ALPHABET[below(ALPHABET.size())];
    return text;
  }

 private:
  std::uint64_t state_ = 42;
};

constexpr std::array<std::string_view, 6> LOG_MESSAGES = {
    "request completed in 12ms status=200 path=/api/v1/items",
    "connection from 10.0.3.17 accepted; worker pool at 7/32",
    "cache miss for key user:1842:profile, fetching from primary",
    "retrying upstream call (attempt 2 of 5) after timeout",
    "scheduled job nightly-report finished with 0 errors",
    "GC pause 4.1ms heap=512MiB live=301MiB",
};

constexpr std::array<std::string_view, 5> WORDS = {
    "deploy", "service", "database", "replica", "config"};

// Sentences in many scripts, for the prose sections.
constexpr std::array<std::string_view, 14> SENTENCES = {
    "The deployment finished after the operator restarted the replica set on the second host.",
    "Die Wartung des Datenbankservers dauert voraussichtlich bis Mitternacht; bitte nichts ändern.",
    "Le service de réplication a redémarré après une coupure réseau à l’aube.",
    "El clúster de producción respondió con latencia elevada durante la migración.",
    "Резервное копирование завершено, но журнал содержит предупреждения о свободном месте.",
    "Ο διακομιστής επανεκκινήθηκε μετά την ενημέρωση του πυρήνα.",
    "运维人员正在检查服务器日志，发现磁盘使用率持续升高。",
    "夜間バッチは正常に終了しましたが、一部のジョブが再試行されました。",
    "데이터베이스 복제 지연이 오 분을 넘었습니다.",
    "تمت إعادة تشغيل الخدمة بعد تحديث الإعدادات على الخادم الرئيسي.",
    "सर्वर पर डिस्क की जगह कम हो रही है, कृपया पुराने लॉग हटाएँ।",
    "השרת הופעל מחדש לאחר עדכון התצורה.",
    "ระบบสำรองข้อมูลทำงานเสร็จสมบูรณ์แล้ว",
    "Deploy done ✅ 🚀 — next window is Friday, 06:00–08:00 UTC.",
};

std::string vendor_key(Random& random) {
  switch (random.below(5)) {
    case 0: return "ghp_" + random.token(36);
    case 1: return "sk-proj-" + random.token(40);
    case 2: return "AKIA" + random.token(16);
    case 3: return "xoxb-" + random.token(24);
    default: return "AIza" + random.token(35);
  }
}

// The operands of a chain of `+` are evaluated in no fixed order, so each
// statement below draws at most one random value: the text must be the same
// whatever the compiler.

void log_lines(Random& random, std::string& out) {
  for (int i = 0; i < 8; ++i) {
    out += "2026-12-15T13:";
    out += std::to_string(10 + random.below(50));
    out += ":";
    out += std::to_string(10 + random.below(50));
    out += ".123Z INFO  [";
    out += random.pick(WORDS);
    out += "] ";
    out += random.pick(LOG_MESSAGES);
    if (random.chance(4)) out += " token=" + random.token(24);
    if (random.chance(2)) out += " using key " + vendor_key(random);
    out += '\n';
  }
}

void shell_transcript(Random& random, std::string& out) {
  out += "$ kubectl get pods -n ";
  out += random.pick(WORDS);
  out += "\n"
         "NAME                         READY   STATUS    RESTARTS   AGE\n"
         "api-7c9f8d6b5-x2kqp          1/1     Running   0          3d4h\n"
         "worker-5d8f7c9b4-m7zrt       1/1     Running   2          3d4h\n";
  if (random.chance(30)) out += "$ export DB_PASSWORD=" + random.token(16) + "\n";
  if (random.chance(20)) {
    out += "$ curl -s -H 'Authorization: Bearer ";
    out += random.token(40);
    out += "' https://api.example.com/v2/items?limit=50&access_token=" + random.token(20) + "\n";
  }
  if (random.chance(10)) {
    out += "$ git clone https://deploy:" + random.token(20) + "@git.example.com/app.git\n";
  }
  out += "$ df -h /\n"
         "Filesystem      Size  Used Avail Use% Mounted on\n"
         "/dev/sda1        98G   41G   53G  44% /\n";
}

void json_document(Random& random, std::string& out) {
  out += "{\n  \"id\": ";
  out += std::to_string(random.below(100000));
  out += ",\n  \"name\": \"";
  out += random.pick(WORDS);
  out += "-";
  out += random.token(6);
  out += "\",\n  \"enabled\": true,\n  \"tags\": [\"prod\", \"eu-west-1\"],\n"
         "  \"owner\": {\"user\": \"ops\", \"email\": \"ops@example.com\"},\n";
  if (random.chance(30)) out += "  \"password\": \"" + random.token(14) + "\",\n";
  if (random.chance(20)) out += "  \"api_key\": \"" + random.token(32) + "\",\n";
  out += "  \"description\": \"Handles \\\"batch\\\" jobs for the ";
  out += random.pick(WORDS);
  out += " tier\"\n}\n";
}

void yaml_document(Random& random, std::string& out) {
  out += "service:\n  name: ";
  out += random.pick(WORDS);
  out += "\n  replicas: 3\n  image: registry.example.com/app:1.4.2\n  env:\n"
         "    - name: LOG_LEVEL\n      value: info\n";
  if (random.chance(25)) out += "  password: " + random.token(12) + "\n";
  if (random.chance(15)) {
    out += "  client_secret: |\n    ";
    out += random.token(40);
    out += "\n    " + random.token(40) + "\n";
  }
  out += "  description: >\n    Folded text that spans\n    a couple of lines.\n";
}

void env_file(Random& random, std::string& out) {
  out += "NODE_ENV=production\nPORT=8080\nDATABASE_HOST=db.internal\nDATABASE_USER=app\n";
  if (random.chance(50)) out += "DATABASE_PASSWORD=" + random.token(20) + "\n";
  if (random.chance(30)) out += "PAYMENTS_API_KEY=" + vendor_key(random) + "\n";
  out += "FEATURE_FLAGS=search,export\n";
}

void http_headers(Random& random, std::string& out) {
  out += "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 512\r\n";
  if (random.chance(30)) {
    out += "Set-Cookie: session=" + random.token(32) + "; Path=/; HttpOnly\r\n";
  }
  if (random.chance(20)) out += "Authorization: Basic " + random.token(24) + "\r\n";
  out += "Cache-Control: no-store\r\nX-Request-Id: " + random.token(16) + "\r\n\r\n";
}

void private_key(Random& random, std::string& out) {
  out += "-----BEGIN RSA PRIVATE KEY-----\n";
  for (int i = 0; i < 4; ++i) out += random.token(64) + "\n";
  out += "-----END RSA PRIVATE KEY-----\n";
}

// A paragraph of a few sentences, now and then with a credential mentioned
// in passing or a pasted zero-width space.
void prose(Random& random, std::string& out) {
  std::size_t sentences = 3 + random.below(4);
  for (std::size_t i = 0; i < sentences; ++i) {
    if (i > 0) out += ' ';
    out += random.pick(SENTENCES);
  }
  if (random.chance(10)) out += " Temporary password: " + random.token(12);
  if (random.chance(5)) out += " Ask\u200Bthe on-call engineer before\u00A0restarting.";
  out += "\n\n";
}

std::string secret_run(std::size_t chars) { return fill("", "SECRET_", "", chars); }
std::string long_identifier(std::size_t chars) { return fill("\u00E9", "TOKEN_", "=x", chars); }
std::string quote_runs(std::size_t chars) { return fill("", std::string(4096, '"'), "", chars); }
std::string backslash_runs(std::size_t chars) {
  return fill("\"", std::string(4096, '\\'), "\":\"x\"", chars);
}
std::string colon_runs(std::size_t chars) {
  return fill("password", std::string(4096, ':'), "x", chars);
}
std::string quote_colon(std::size_t chars) { return fill("", "\":", "", chars); }
std::string pem_begins(std::size_t chars) {
  return fill("", "-----BEGIN PRIVATE KEY-----\n", "", chars);
}
std::string password_words(std::size_t chars) { return fill("", "password ", "", chars); }
std::string scheme_run(std::size_t chars) { return fill("", "a://", "", chars); }
std::string zero_width_run(std::size_t chars) { return fill("", "\u200B", "", chars); }
// Each word is a candidate whose body is one character short.
std::string vendor_words(std::size_t chars) { return fill("", "sk-abcdefg ", "", chars); }
std::string bearer_words(std::size_t chars) { return fill("", "bearer ", "", chars); }
std::string basic_words(std::size_t chars) { return fill("", "basic ", "", chars); }
std::string yaml_block(std::size_t chars) {
  return fill("password: |\n", "  a line of the secret block\n", "", chars);
}
std::string ascii_prose(std::size_t chars) {
  return fill("", "The quick brown fox jumps over the lazy dog while the operator reads logs. ",
              "", chars);
}
std::string cjk_prose(std::size_t chars) {
  return fill("", "\u64CD\u4F5C\u5458\u6B63\u5728\u9605\u8BFB\u670D\u52A1\u5668\u65E5\u5FD7\u3002",
              "", chars);
}

// Characters from all over the first three planes with rule words between
// them: many distinct automaton states, which strains RE2's DFA cache.
std::string mixed_scripts(std::size_t chars) {
  static constexpr std::array<std::string_view, 8> RULE_WORDS = {
      "password", "=", ": ", "token ", "SECRET_", "\n", "\"", "bearer "};
  Random random;
  std::string text;
  std::size_t have = 0;
  while (have < chars) {
    if (random.chance(25)) {
      std::string_view word = random.pick(RULE_WORDS);
      text += word;
      have += utf8::count_chars(word);
      continue;
    }
    char32_t c = static_cast<char32_t>(random.below(0x30000));
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    utf8::append(c, text);
    ++have;
  }
  return fill(text, "", "", chars);
}

std::string prefix_run(std::size_t chars) { return fill("", "-pypi-dckr_pat_-SG.", "", chars); }
std::string camel_names(std::size_t chars) { return fill("", "apiKey:secretToken=", "", chars); }
std::string quoted_names(std::size_t chars) { return fill("", "\"dbPassword\":\"", "", chars); }
std::string flag_run(std::size_t chars) { return fill("", "--token --password=", "", chars); }
std::string hook_paths(std::size_t chars) { return fill("https://x/", "hooks/", "", chars); }
std::string url_run(std::size_t chars) { return fill("", "http://hooks/", "", chars); }
std::string open_pairs(std::size_t chars) {
  return fill("", "- name: DB_PASSWORD\n  name: ", "", chars);
}

}  // namespace

std::string mixed_text(std::size_t chars) {
  Random random;
  std::string text;
  std::size_t have = 0;
  while (have < chars) {
    std::string section;
    switch (random.below(8)) {
      case 0: log_lines(random, section); break;
      case 1: shell_transcript(random, section); break;
      case 2: json_document(random, section); break;
      case 3: yaml_document(random, section); break;
      case 4: env_file(random, section); break;
      case 5: http_headers(random, section); break;
      default:
        if (random.chance(10)) {
          private_key(random, section);
        } else {
          prose(random, section);
        }
    }
    have += utf8::count_chars(section);
    text += section;
  }
  return fill(text, "", "", chars);
}

const std::vector<Family>& adversarial_families() {
  static const std::vector<Family> families = {
      {"secret_run", secret_run},         {"long_identifier", long_identifier},
      {"quote_runs", quote_runs},         {"backslash_runs", backslash_runs},
      {"colon_runs", colon_runs},         {"quote_colon", quote_colon},
      {"pem_begins", pem_begins},         {"password_words", password_words},
      {"scheme_run", scheme_run},         {"yaml_block", yaml_block},
      {"zero_width_run", zero_width_run}, {"vendor_words", vendor_words},
      {"bearer_words", bearer_words},     {"basic_words", basic_words},
      {"ascii_prose", ascii_prose},       {"cjk_prose", cjk_prose},
      {"mixed_scripts", mixed_scripts},
  };
  return families;
}

const std::vector<Family>& strict_adversarial_families() {
  static const std::vector<Family> families = {
      {"prefix_run", prefix_run}, {"camel_names", camel_names}, {"quoted_names", quoted_names},
      {"flag_run", flag_run},     {"hook_paths", hook_paths},   {"url_run", url_run},
      {"open_pairs", open_pairs},
  };
  return families;
}

}  // namespace qor::bench
