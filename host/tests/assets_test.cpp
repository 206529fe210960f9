// Answering the web view's requests from the asset bundle.
#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include "core/assets.hpp"

namespace tz {
namespace {

using namespace std::string_literals;

// The s suffix keeps the zero bytes: read as a plain C string, the text would end at the first
// "\0", with 8 bytes instead of 16.
const std::string png_bytes = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s;

// The page's origin on this platform, and the same in capitals.
const std::string origin(page_origin);
std::string in_capitals(std::string text) {
    // toupper is undefined for a negative char, hence the step through unsigned char.
    for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// BrotliEncoderCompress reads `size` as the room in the buffer and writes back the length it used,
// so the buffer starts at the upper bound and is cut afterwards. A failure is reported with EXPECT
// because ASSERT returns without a value, which a function with a result does not allow.
std::vector<std::uint8_t> brotli(const std::string& data) {
    std::size_t size = BrotliEncoderMaxCompressedSize(data.size());
    std::vector<std::uint8_t> stored(size);
    const bool ok = BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                                          data.size(), reinterpret_cast<const std::uint8_t*>(data.data()),
                                          &size, stored.data());
    EXPECT_TRUE(ok);
    stored.resize(size);
    return stored;
}

// A bundle made in the test, laid out as the generator lays out the real one.
class FixtureBundle {
public:
    // Compresses every file first and makes the entries in a second pass, when `stored_` no longer
    // grows and its vectors stay where they are. Both loops walk the same map, so `i` pairs each
    // key with its own compressed bytes. The recorded size is that of the content before
    // compression. `entries_` is complete before the bundle receives it.
    FixtureBundle(std::initializer_list<std::pair<const std::string, std::string>> files) : files_(files) {
        for (const auto& [key, content] : files_) stored_.push_back(brotli(content));
        std::size_t i = 0;
        for (const auto& [key, content] : files_) entries_.push_back({key, stored_[i++], content.size()});
        bundle_.entries = entries_;
    }
    const AssetBundle& bundle() const { return bundle_; }
    // Throws for a key the fixture does not hold, so a mistyped key in a test fails instead of
    // being compared with nothing.
    const std::string& content(const std::string& key) const { return files_.at(key); }

private:
    // The lists in the tests need not be in key order; the map sorts them by byte value. Of two
    // files with the same key only the first would be kept.
    std::map<std::string, std::string> files_;  // sorted by key, as the bundle must be
    std::vector<std::vector<std::uint8_t>> stored_;
    std::vector<AssetEntry> entries_;
    AssetBundle bundle_;
};

// Built on the first call and shared by the tests that follow, which only read it. A new entry can
// change what existing cases expect: with "/settings.html" here, the address "/settings" would no
// longer have to fall back to "/index.html".
const FixtureBundle& page() {
    static const FixtureBundle bundle({
        {"/index.html", "<!doctype html><title>clock</title>"},
        {"/favicon.png", png_bytes},
        {"/_app/version.json", R"({"version":"1700000000000"})"},
        {"/_app/env.js", "export const env={}"},
        {"/_app/immutable/entry/start.js", "import './app.js'"},
        {"/_app/immutable/assets/0.css", "body{margin:0}"},
        {"/about.html", "<p>about</p>"},
        {"/docs/index.html", "<p>docs</p>"},
        {"/image.txt", png_bytes},
        {"/icon.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>"},
        {"/trick.svg", png_bytes},
        {"/a/b.css", "a{}"},
        {"/\xC3\xA9t\xC3\xA9.txt", "summer"},
        {"/\xEF\xBF\xBD.txt", "replacement"},
        {"/100%.txt", "percent"},
        {"/%zz.txt", "not an escape"},
        {"/empty.bin", ""},
    });
    return bundle;
}

struct RequestCase {
    std::string address;
    std::string key;           // the entry that answers
    // What the answer must claim to be, which can differ from what `key` suggests.
    std::string content_type;
};

// Test names show the address with the origin shortened and every other character that CTest
// or a shell would take for syntax percent-escaped.
void PrintTo(const RequestCase& c, std::ostream* out) {
    // `rest` is what follows the origin. The "x" stands for an address that does not begin with
    // it: neither empty nor starting with "/", it keeps the origin from being shortened. A longer
    // host or a port after the origin is therefore printed in full. For example, the origin
    // followed by "/a\b.css" prints as "origin/a%5Cb.css".
    std::string_view address = c.address;
    const std::string_view rest = address.starts_with(page_origin) ? address.substr(page_origin.size()) : "x";
    if (rest.empty() || rest.starts_with('/')) {
        *out << "origin";
        address.remove_prefix(page_origin.size());
    } else if (address.empty()) {
        *out << "empty";
    }
    for (const char ch : address) {
        // Unsigned, so that isalnum gets a valid argument and the shift below yields an index from
        // 0 to 15: the byte 0xC3 prints as "%C3". A "%" already in the address is printed
        // unchanged.
        const auto byte = static_cast<unsigned char>(ch);
        if (std::isalnum(byte) || std::string_view("._/-%").find(ch) != std::string_view::npos) {
            *out << ch;
        } else {
            constexpr char hex[] = "0123456789ABCDEF";
            *out << '%' << hex[byte >> 4] << hex[byte & 15];
        }
    }
}

// One test body serves all the groups below; each group covers one rule of the lookup.
class AssetRequest : public testing::TestWithParam<RequestCase> {};

// Checks the key, the content type and the decoded bytes separately, because a wrong lookup need
// not fail: an address without an entry of its own is answered with "/index.html".
TEST_P(AssetRequest, FindsTheEntryWithItsContentType) {
    const RequestCase& c = GetParam();
    const auto asset = get_asset(page().bundle(), c.address);
    // Stops here on failure, since the lines below read through `asset`.
    ASSERT_TRUE(asset) << asset.error();
    EXPECT_EQ(asset->key, c.key);
    EXPECT_EQ(asset->content_type, c.content_type);
    const std::string& expected = page().content(c.key);
    EXPECT_EQ(std::string(asset->bytes.begin(), asset->bytes.end()), expected);
}

// A path may name an entry outright, lack its ".html", or name a directory with an "index.html";
// whatever matches none of these gets the page's entry document. So "/about" finds "/about.html",
// "/docs" finds "/docs/index.html", and "/settings/zones" ends at "/index.html". One trailing "/"
// makes no difference, even after a file name.
INSTANTIATE_TEST_SUITE_P(
    Fallbacks, AssetRequest,
    testing::Values(
        RequestCase{origin, "/index.html", "text/html"},
        RequestCase{origin + "/", "/index.html", "text/html"},
        RequestCase{origin + "//", "/index.html", "text/html"},
        RequestCase{origin + "/?x=1#top", "/index.html", "text/html"},
        RequestCase{origin + "/settings", "/index.html", "text/html"},
        RequestCase{origin + "/settings/zones", "/index.html", "text/html"},
        RequestCase{origin + "/about", "/about.html", "text/html"},
        RequestCase{origin + "/docs", "/docs/index.html", "text/html"},
        RequestCase{origin + "/docs/", "/docs/index.html", "text/html"},
        RequestCase{origin + "/_app/env.js/", "/_app/env.js", "text/javascript"}));

// The path ends at the first "?" or "#", whichever comes first, so "#a?b" and "?a#b" both leave
// "/_app/env.js". An empty query and fragment are cut as well, and the fallbacks apply to what
// remains: "/about?#" becomes "/about".
INSTANTIATE_TEST_SUITE_P(
    QueryAndFragment, AssetRequest,
    testing::Values(
        RequestCase{origin + "/_app/version.json?x=1", "/_app/version.json", "application/json"},
        RequestCase{origin + "/_app/env.js#frag", "/_app/env.js", "text/javascript"},
        RequestCase{origin + "/_app/env.js#a?b", "/_app/env.js", "text/javascript"},
        RequestCase{origin + "/_app/env.js?a#b", "/_app/env.js", "text/javascript"},
        RequestCase{origin + "/about?#", "/about.html", "text/html"}));

// Content and name both count towards the type. Where the answer is the entry document under
// another name, the body is still compared with "/index.html", so "/missing.js" must give HTML
// bytes labelled as JavaScript.
INSTANTIATE_TEST_SUITE_P(
    ContentTypes, AssetRequest,
    testing::Values(
        RequestCase{origin + "/_app/immutable/entry/start.js", "/_app/immutable/entry/start.js",
                    "text/javascript"},
        RequestCase{origin + "/_app/immutable/assets/0.css", "/_app/immutable/assets/0.css",
                    "text/css"},
        RequestCase{origin + "/favicon.png", "/favicon.png", "image/png"},
        // Recognised from the content, whatever the name says.
        RequestCase{origin + "/image.txt", "/image.txt", "image/png"},
        // SVG is told by its name alone, even when the content looks like something else.
        RequestCase{origin + "/icon.svg", "/icon.svg", "image/svg+xml"},
        RequestCase{origin + "/trick.svg", "/trick.svg", "image/svg+xml"},
        RequestCase{origin + "/empty.bin", "/empty.bin", "application/octet-stream"},
        // The type follows the requested path, not the entry that answered it.
        RequestCase{origin + "/missing.js", "/index.html", "text/javascript"},
        RequestCase{origin + "/favicon.png/missing.css", "/index.html", "text/css"}));

// Escapes are decoded before the lookup, with hex digits in either case, and a decoded "/"
// separates segments like a plain one. "%E2%82" is the start of a three-byte sequence: one U+FFFD
// finds the fixture's key, while one for each byte would miss it and end at "/index.html".
INSTANTIATE_TEST_SUITE_P(
    Decoding, AssetRequest,
    testing::Values(
        RequestCase{origin + "/index%2Ehtml", "/index.html", "text/html"},
        RequestCase{origin + "/_app%2fenv.js", "/_app/env.js", "text/javascript"},
        RequestCase{origin + "/%C3%A9t%C3%A9.txt", "/\xC3\xA9t\xC3\xA9.txt", "text/plain"},
        RequestCase{origin + "/%c3%a9t%c3%a9.txt", "/\xC3\xA9t\xC3\xA9.txt", "text/plain"},
        // Bytes that are no UTF-8 become U+FFFD, a truncated sequence as one character.
        RequestCase{origin + "/%FF.txt", "/\xEF\xBF\xBD.txt", "text/plain"},
        RequestCase{origin + "/%E2%82.txt", "/\xEF\xBF\xBD.txt", "text/plain"},
        // A "%" without two hex digits is taken as it stands.
        RequestCase{origin + "/100%.txt", "/100%.txt", "text/plain"},
        RequestCase{origin + "/100%25.txt", "/100%.txt", "text/plain"},
        RequestCase{origin + "/%zz.txt", "/%zz.txt", "text/plain"},
        RequestCase{origin + "/%", "/index.html", "text/html"},
        // The trailing "/" goes before decoding, so an escaped one stays: it still finds the
        // file (an empty segment names nothing), but "js/" is no extension.
        RequestCase{origin + "/_app/env.js%2F", "/_app/env.js", "text/html"}));

// Backslashes count as separators, plain or escaped, and empty and "." segments are dropped. Were
// ".." resolved, "/docs/%2E%2E/a/b.css" would find "/a/b.css"; instead it falls back to the entry
// document, typed by the requested ".css".
INSTANTIATE_TEST_SUITE_P(
    Separators, AssetRequest,
    testing::Values(
        RequestCase{origin + "/a\\b.css", "/a/b.css", "text/css"},
        RequestCase{origin + "/a%5cb.css", "/a/b.css", "text/css"},
        RequestCase{origin + "/a//b.css", "/a/b.css", "text/css"},
        RequestCase{origin + "/./a/./b.css", "/a/b.css", "text/css"},
        // ".." climbs nowhere: no entry has such a segment.
        RequestCase{origin + "/docs/%2E%2E/a/b.css", "/index.html", "text/css"},
        RequestCase{origin + "/docs\\", "/docs/index.html", "text/html"}));

// The origin must match exactly, in case too, and a further host character or a port after it
// makes another origin. Such an address loses its path altogether: "/_app/env.js" would otherwise
// give "text/javascript", but the type here is "text/html".
INSTANTIATE_TEST_SUITE_P(
    OtherOrigins, AssetRequest,
    testing::Values(
        RequestCase{"https://example.com/_app/env.js", "/index.html", "text/html"},
        RequestCase{origin + "ile/_app/env.js", "/index.html", "text/html"},
        RequestCase{origin + ":8080/_app/env.js", "/index.html", "text/html"},
        RequestCase{in_capitals(origin) + "/_app/env.js", "/index.html", "text/html"},
        RequestCase{"/_app/env.js", "/index.html", "text/html"},
        RequestCase{"", "/index.html", "text/html"}));

std::pair<std::string, std::string> policy_header(const AssetBundle& bundle) {
    return {"Content-Security-Policy", content_security_policy(bundle)};
}

TEST(AssetResponse, AnswersWithTheAssetTheOriginHeaderAndThePolicy) {
    const AssetResponse response =
        respond_to_asset_request(page().bundle(), origin + "/favicon.png");
    EXPECT_EQ(response.status, 200);
    const std::vector<std::pair<std::string, std::string>> headers{
        {"content-type", "image/png"}, {"Access-Control-Allow-Origin", origin},
        policy_header(page().bundle())};
    EXPECT_EQ(response.headers, headers);
    EXPECT_EQ(std::string(response.body.begin(), response.body.end()), png_bytes);
}

TEST(AssetResponse, WithoutAnEntryDocumentNothingIsFound) {
    const FixtureBundle no_index({{"/_app/env.js", "export const env={}"}});
    const std::vector<std::pair<std::string, std::string>> headers{
        {"content-type", "text/plain"}, {"Access-Control-Allow-Origin", origin},
        policy_header(no_index.bundle())};
    const std::pair<std::string, std::string> cases[] = {
        {origin + "/settings?x=1", "asset not found: settings"},
        {origin + "/", "asset not found: index.html"},
        {origin + "/%C3%A9/", "asset not found: \xC3\xA9"},
    };
    for (const auto& [address, body] : cases) {
        SCOPED_TRACE(address);
        const auto asset = get_asset(no_index.bundle(), address);
        ASSERT_FALSE(asset);
        EXPECT_EQ(asset.error(), body);
        const AssetResponse response = respond_to_asset_request(no_index.bundle(), address);
        EXPECT_EQ(response.status, 500);
        EXPECT_EQ(response.headers, headers);
        EXPECT_EQ(std::string(response.body.begin(), response.body.end()), body);
    }
    // The entry that does exist is still served.
    EXPECT_EQ(respond_to_asset_request(no_index.bundle(), origin + "/_app/env.js").status, 200);
}

TEST(AssetResponse, ADamagedEntryIsAnErrorNotACrash) {
    const std::vector<std::uint8_t> garbage{0xde, 0xad, 0xbe, 0xef, 0x00, 0x11};
    // "<p>x</p>" is 8 bytes long, so of the entries made from it only "/index.html" records the
    // true size.
    const std::vector<std::uint8_t> good = brotli("<p>x</p>");
    const AssetEntry entries[] = {
        {"/garbage.html", garbage, 8},
        {"/index.html", good, 8},
        {"/longer.html", good, 5},    // holds more than its recorded size
        {"/shorter.html", good, 80},  // holds less
    };
    const AssetBundle bundle{entries};
    // The same compressed bytes decode under the right size, so the failures of "longer" and
    // "shorter" below come from the recorded size alone.
    ASSERT_TRUE(get_asset(bundle, origin + "/index.html"));
    for (const char* name : {"garbage", "longer", "shorter"}) {
        // Asked for without ".html", so each damaged entry is reached through a fallback. It must
        // be reported, not passed over in favour of "/index.html", which is there and would
        // decode.
        const std::string address = origin + "/"s + name;
        SCOPED_TRACE(address);
        const auto asset = get_asset(bundle, address);
        ASSERT_FALSE(asset);
        EXPECT_NE(asset.error().find("damaged"), std::string::npos) << asset.error();
        const AssetResponse response = respond_to_asset_request(bundle, address);
        EXPECT_EQ(response.status, 500);
        // Guards the reads of headers[0] below.
        ASSERT_FALSE(response.headers.empty());
        EXPECT_EQ(response.headers[0].first, "content-type");
        EXPECT_EQ(response.headers[0].second, "text/plain");
    }
}

// The address "/" already stands for "index.html" when the lookup fails, so the message names that
// and not an empty path.
TEST(AssetResponse, AnEmptyBundleFindsNothing) {
    const AssetBundle empty{};
    const AssetResponse response = respond_to_asset_request(empty, origin + "/");
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(std::string(response.body.begin(), response.body.end()), "asset not found: index.html");
}

// Own origin only, the inline parts by their digests alone, and nothing framed or embedded.
TEST(ContentSecurityPolicy, AdmitsTheOriginAndTheBundlesInlinePartsOnly) {
    const AssetBundle with_inline{.entries = {}, .inline_scripts = "'sha256-a=' 'sha256-b='",
                                  .inline_style_attributes = "'sha256-c='"};
    const AssetBundle without_inline{};
    const struct {
        const AssetBundle* bundle;
        const char* scripts;
        const char* style_attributes;
    } cases[] = {
        {&with_inline, "script-src 'self' 'sha256-a=' 'sha256-b=';",
         "style-src-attr 'unsafe-hashes' 'sha256-c=';"},
        {&without_inline, "script-src 'self';", "style-src-attr 'none';"},
    };
    for (const auto& c : cases) {
        const std::string policy = content_security_policy(*c.bundle) + ";";
        SCOPED_TRACE(policy);
        for (const char* directive : {c.scripts, c.style_attributes, "default-src 'self';",
                                      "style-src 'self';", "img-src 'self';", "connect-src 'self';",
                                      "frame-src 'none';", "object-src 'none';", "base-uri 'none';",
                                      "frame-ancestors 'none';"}) {
            EXPECT_NE(policy.find(directive), std::string::npos) << directive;
        }
        EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos);
        EXPECT_EQ(policy.find('*'), std::string::npos);
    }
}

// The bundle of this executable admits the inline boot script and the wrapper's style.
TEST(ContentSecurityPolicy, TheBuiltBundleNamesItsDocumentsInlineParts) {
    const AssetBundle& bundle = asset_bundle();
    EXPECT_TRUE(bundle.inline_scripts.starts_with("'sha256-")) << bundle.inline_scripts;
    EXPECT_TRUE(bundle.inline_style_attributes.starts_with("'sha256-")) << bundle.inline_style_attributes;
}

// The address that names a key: the characters that end or escape a path are escaped.
std::string escaped(std::string_view key) {
    // One pass over the key, so the "%" of an escape just added is not escaped again. A "%" in the
    // key has to become "%25", or a key holding "%20" would be decoded to a space and missed.
    std::string address;
    for (const char c : key) {
        if (c == '%') address += "%25";
        else if (c == '?') address += "%3F";
        else if (c == '#') address += "%23";
        else address += c;
    }
    return address;
}

// The bundle compiled into this executable, made from the real page build.
TEST(AssetBundleBuilt, HoldsThePageSortedAndEveryEntryDecodes) {
    const AssetBundle& bundle = asset_bundle();
    // With no entries the loop below would check nothing and pass.
    ASSERT_FALSE(bundle.entries.empty());
    std::vector<std::string_view> keys;
    for (const AssetEntry& entry : bundle.entries) {
        SCOPED_TRACE(entry.key);
        keys.push_back(entry.key);
        EXPECT_TRUE(entry.key.starts_with('/'));
        const auto asset = get_asset(bundle, origin + escaped(entry.key));
        ASSERT_TRUE(asset) << asset.error();
        // An entry its own address does not reach could still be answered, by "/index.html"; only
        // the key shows that.
        EXPECT_EQ(asset->key, entry.key);
        EXPECT_EQ(asset->bytes.size(), entry.size);
    }
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    // is_sorted accepts equal neighbours, so duplicates need a check of their own; in a sorted
    // list they stand side by side.
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end()) << "duplicate key";
    // binary_search relies on the order checked above.
    EXPECT_TRUE(std::binary_search(keys.begin(), keys.end(), "/index.html"));
    EXPECT_TRUE(std::binary_search(keys.begin(), keys.end(), "/favicon.png"));

    const auto favicon = get_asset(bundle, origin + "/favicon.png");
    ASSERT_TRUE(favicon);
    EXPECT_EQ(favicon->content_type, "image/png");
    // The real build must also answer the bare origin with its entry document, the last resort of
    // the fallbacks.
    const auto document = get_asset(bundle, origin + "/");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->key, "/index.html");
    EXPECT_EQ(document->content_type, "text/html");
}

}  // namespace
}  // namespace tz
