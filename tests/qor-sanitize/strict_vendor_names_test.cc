/*
 * Checks that the strict profile redacts a vendor's token assigned under the vendor's name and
 * leaves other text alone. The first three tests walk vendor_rows(), whose words and shapes are
 * space-separated lists cut up by items_of, so a new row is covered without a new test. TokenMaker
 * draws values from the shapes, and the tests compare the redacted text with what is expected. The
 * remaining tests use fixed cases; the last two call names_vendor and has_shape directly, apart
 * from redaction.
 */
#include "qor-sanitize/internal/strict_vendor_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "profiles.h"
#include "qor-sanitize/sanitize.h"
#include "token_maker.h"

namespace qor {
namespace {

using testing::by_default;
using testing::alphabet_of;
using testing::Drawn;
using testing::strict;
using testing::TokenMaker;

// A character that a class leaves out but a bare value may hold.
char outside(char kind) {
  // 'g' comes just after the hex digits, and for 'l' and 'u' the letter is of the case the class
  // lacks. '!' is in none of the other alphabets of alphabet_of.
  switch (kind) {
    case 'h':
    case 'x':
      return 'g';
    case 'l':
      return 'G';
    case 'u':
      return 'g';
    case 'd':
      return 'a';
    default:
      return '!';
  }
}

// For the last item find gives npos, which min turns into the list's end: "ab cd" gives 0 to 2,
// then 3 to 5, and start 6 ends the loop. The items are views into the list and must not outlive
// it.
std::vector<std::string_view> items_of(std::string_view list) {
  std::vector<std::string_view> items;
  for (std::size_t start = 0; start < list.size();) {
    std::size_t end = std::min(list.find(' ', start), list.size());
    items.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

std::string upper(std::string_view word) {
  std::string result(word);
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

bool has_any_shape(const VendorRow& row, std::string_view value) {
  std::vector<std::string_view> shapes = items_of(row.shapes);
  return std::any_of(shapes.begin(), shapes.end(),
                     [value](std::string_view shape) { return internal::has_shape(shape, value); });
}

struct Context {
  std::string text;
  std::string expected;
};

// The places a vendor's token is assigned under its name, with the value
// redacted and everything else kept.
std::vector<Context> contexts(std::string_view word, const std::string& v) {
  // The value is pasted in unescaped, so the quoted forms need tokens without quotes or
  // backslashes. No class of alphabet_of holds either; a literal in a shape could.
  std::string w(word);
  std::string r = "[REDACTED]";
  std::vector<Context> found = {
      {upper(w) + "_KEY=" + v + "\n", upper(w) + "_KEY=" + r + "\n"},
      {"export " + upper(w) + "_IO_KEY='" + v + "'\n",
       "export " + upper(w) + "_IO_KEY='" + r + "'\n"},
      {w + ":\n  " + w + "_key: " + v + "\n", w + ":\n  " + w + "_key: " + r + "\n"},
      {"  " + w + ": \"" + v + "\"\n", "  " + w + ": \"" + r + "\"\n"},
      {"{\"" + w + "Key\": \"" + v + "\", \"debug\": true}",
       "{\"" + w + "Key\": \"" + r + "\", \"debug\": true}"},
      {"{\"" + w + "\": \"" + v + "\"}", "{\"" + w + "\": \"" + r + "\"}"},
      {"tool --" + w + "-key '" + v + "' --verbose", "tool --" + w + "-key '" + r + "' --verbose"},
      {"level=info " + w + ".key=" + v + " user=bob",
       "level=info " + w + ".key=" + r + " user=bob"},
      {"  '" + w + "_key' => '" + v + "',", "  '" + w + "_key' => '" + r + "',"},
  };
  // A shell takes a bare value only up to a "|".
  if (v.find('|') == std::string::npos) {
    found.push_back({"tool --" + w + "-key " + v, "tool --" + w + "-key " + r});
    found.push_back({"tool --" + w + "-key=" + v + " x", "tool --" + w + "-key=" + r + " x"});
  }
  return found;
}

TEST(StrictVendorNamesTest, RedactsEachVendorsTokenUnderItsName) {
  TokenMaker maker;
  for (const VendorRow& row : vendor_rows()) {
    for (std::string_view shape : items_of(row.shapes)) {
      for (auto length :
           {TokenMaker::Length::LEAST, TokenMaker::Length::MOST, TokenMaker::Length::ANY}) {
        // draw_token draws again until the value has a digit and a letter, so a shape in the table
        // must be able to give both, or this never returns.
        std::string v = maker.draw_token(shape, length).value;
        for (std::string_view word : items_of(row.words)) {
          for (const Context& c : contexts(word, v)) {
            EXPECT_EQ(by_default(c.text), c.text) << row.vendor;
            EXPECT_EQ(strict(c.text), c.expected) << row.vendor << " " << shape;
            // The marker must not be taken for a value in its turn: redacting the output again
            // changes nothing.
            EXPECT_EQ(strict(c.expected), c.expected) << row.vendor;
          }
        }
      }
    }
  }
}

TEST(StrictVendorNamesTest, LeavesValuesOutsideTheVendorsShapes) {
  TokenMaker maker;
  for (const VendorRow& row : vendor_rows()) {
    std::string key = upper(items_of(row.words).front()) + "_KEY";
    for (std::string_view shape : items_of(row.shapes)) {
      // Only at the least length does losing one character put the last run below its minimum.
      // From "{h4}-us{d1-2}" a draw may be "0a1f-us7", with its last run at 7 and of size 1:
      // short_one is then "0a1f-us" and misspelt "0a1f-usa".
      Drawn drawn = maker.draw_token(shape, TokenMaker::Length::LEAST);
      std::string short_one = drawn.value;
      short_one.erase(drawn.last_run_start, 1);
      std::string misspelt = drawn.value;
      misspelt[drawn.last_run_start + drawn.last_run_size / 2] = outside(drawn.last_kind);
      for (const std::string& v : {short_one, misspelt}) {
        if (has_any_shape(row, v)) continue;  // a token of another of the vendor's shapes
        for (const std::string& text : {key + "=" + v, "{\"" + key + "\": \"" + v + "\"}"}) {
          EXPECT_EQ(strict(text), text) << row.vendor << " " << shape;
        }
      }
    }
  }
}

// A shape of one run from a class that holds letters: filled with one kind
// of letter alone, its value has one class of characters.
TEST(StrictVendorNamesTest, LeavesValuesOfOneClassOfCharacters) {
  for (const VendorRow& row : vendor_rows()) {
    std::string key = upper(items_of(row.words).front()) + "_KEY=";
    for (std::string_view shape : items_of(row.shapes)) {
      // "{uuid}" must be skipped by name: it too is a single brace group, but its shape[1] would
      // be read as the class 'u'.
      if (shape.front() != '{' || shape.find('{', 1) != std::string_view::npos ||
          shape == "{uuid}") {
        continue;
      }
      std::string_view alphabet = alphabet_of(shape[1]);
      std::string letters;
      for (char c : alphabet) {
        if (std::islower(static_cast<unsigned char>(c)) != 0) letters += c;
      }
      if (letters.empty()) letters = alphabet.substr(0, alphabet.find('0'));
      std::string one_class = TokenMaker().draw(shape, TokenMaker::Length::LEAST).value;
      // The draw above only sets the length. 7 shares no factor with 26 or 6, so the steps reach
      // every letter before one repeats: a, h, o, v, c over a to z.
      for (std::size_t i = 0; i < one_class.size(); ++i)
        one_class[i] = letters[(i * 7) % letters.size()];
      EXPECT_EQ(strict(key + one_class), key + one_class) << row.vendor << " " << shape;
    }
  }
}

TEST(StrictVendorNamesTest, LeavesWhatOnlyLooksLikeAVendorsToken) {
  TokenMaker maker;
  std::string okta = maker.draw_token("00{b40}", TokenMaker::Length::LEAST).value;
  std::string uuid = maker.draw_token("{uuid}", TokenMaker::Length::LEAST).value;
  // Each segment ends in the path's length before it, so no two are alike: from 18 characters,
  // "/epoch18" makes 26, and the ninth segment ends the loop at 90.
  std::string path = "/srv/models/kraken";
  while (path.size() < 84) path += "/epoch" + std::to_string(path.size());
  for (const std::string& text : {
           // Not a word of the name.
           "oktane_key: " + okta,
           "brokta: " + okta,
           "OKTANE_KEY=" + okta,
           "herokuapp: " + uuid,
           "--oktane-key " + okta,
           // Words, versions, paths, URLs, placeholders, a UUID where none is issued.
           std::string("ADAFRUIT_KEY=SerialConsoleLoggingIsEnabledNow"),
           std::string("adafruit_key: serial_console_logging_is_enabled"),
           std::string("heroku: 2.14.0-beta.3\nHEROKU_VERSION=8.1.0"),
           "KRAKEN_MODEL=" + path,
           std::string("intercom_url: https://app.example.com/a/apps/abc123/settings/secure"),
           std::string("ADAFRUIT_KEY=${ADAFRUIT_KEY}\nokta: \"<your token>\"\n"),
           std::string("MAILCHIMP_KEY=YOUR_MAILCHIMP_API_KEY\nzendesk: "
                       "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"),
           "adafruit: " + uuid + "\nokta: " + uuid,
           // Prose that names a vendor.
           std::string("Heroku: a platform for apps; see Okta: Identity for the rest."),
       }) {
    EXPECT_EQ(strict(text), text);
  }
}

// A vendor's word must be a whole word of the name, bounded by punctuation or a change of case,
// and may stand anywhere in it. A vendor of two words is found as SUMO_LOGIC and as sumoLogic.
TEST(StrictVendorNamesTest, FindsTheVendorAmongTheWordsOfAName) {
  for (const char* name : {"ADAFRUIT_KEY", "adafruitKey", "AdafruitIOKey", "okta.apiToken",
                           "--heroku-key", "mailchimp", "SUMO_LOGIC_ACCESS_ID", "sumoLogicToken",
                           "LaunchDarklySdkKey", "new_york_times_key", "DEFINED_NETWORKING_TOKEN",
                           "app.twitter.bearer", "DD_APP_KEY", "x-Asana-Pat"}) {
    EXPECT_TRUE(names_vendor(name)) << name;
  }
  for (const char* name : {"oktane_key", "brokta", "herokuapp", "keyboard", "OLDKey", "build",
                           "mailchimps", "sumologics", "", "--", "ddd"}) {
    EXPECT_FALSE(names_vendor(name)) << name;
  }
}

TEST(StrictVendorNamesTest, MatchesShapes) {
  EXPECT_TRUE(internal::has_shape("{h4}-us{d1-2}", "0a1f-us14"));
  EXPECT_TRUE(internal::has_shape("{h4}-us{d1-2}", "0a1f-us1"));
  EXPECT_FALSE(internal::has_shape("{h4}-us{d1-2}", "0a1f-us"));
  EXPECT_FALSE(internal::has_shape("{h4}-us{d1-2}", "0a1f-us123"));
  EXPECT_FALSE(internal::has_shape("{h4}-us{d1-2}", "0a1F-us12"));
  EXPECT_TRUE(internal::has_shape("{b2-6}.{b2}", "a-_b.x1"));
  // '=' is in the class 's' too, so the run must leave the last one for the literal: it takes the
  // six characters "ab+/==".
  EXPECT_TRUE(internal::has_shape("{s3-9}=", "ab+/==="));
  EXPECT_TRUE(internal::has_shape("sdk-{uuid}", "sdk-0F1e2D3c-4b5A-6978-8a9b-0c1d2e3f4a5b"));
  EXPECT_FALSE(internal::has_shape("{uuid}", "0f1e2d3c-4b5a-6978-8a9b-0c1d2e3f4a5"));
  EXPECT_FALSE(internal::has_shape("{a3}", ""));
  EXPECT_TRUE(internal::has_shape("", ""));
}

}  // namespace
}  // namespace qor
