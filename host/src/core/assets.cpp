#include "core/assets.hpp"

#include <algorithm>

#include <brotli/decode.h>

#include "core/content_type.hpp"
#include "core/url_text.hpp"

namespace tz {
namespace {

// The path of a request, as looked up: query and fragment cut, the origin removed, one
// trailing "/" dropped, percent-escapes decoded, and no leading "/" ("index.html" for the
// origin itself). An address of any other origin gives the entry document's path.
std::string request_path(std::string_view address) {
    address = address.substr(0, address.find_first_of("?#"));
    std::string_view path;
    if (address.starts_with(page_origin)) {
        path = address.substr(page_origin.size());
        // "tzolvan://localhostile/x" names another host, not "ile/x" on ours.
        if (!path.empty() && path.front() != '/') path = {};
    }
    if (path.ends_with('/')) path.remove_suffix(1);
    std::string decoded = to_valid_utf8(percent_decode(path));
    if (decoded.empty()) return "index.html";
    if (decoded.front() == '/') decoded.erase(0, 1);
    return decoded;
}

// "/" followed by the path's segments, split at "/" and "\". Empty and "." segments name
// nothing and are dropped, so "a//b" and "a/./b" find "/a/b"; ".." is kept and, as no file
// of the build is named so, never matches.
std::string key_for(std::string_view candidate) {
    std::string key;
    while (true) {
        const std::size_t end = candidate.find_first_of("/\\");
        const std::string_view segment = candidate.substr(0, end);
        if (!segment.empty() && segment != ".") {
            key += '/';
            key += segment;
        }
        if (end == std::string_view::npos) break;
        candidate.remove_prefix(end + 1);
    }
    return key.empty() ? "/" : key;
}

const AssetEntry* find_entry(const AssetBundle& bundle, std::string_view key) {
    const auto entries = bundle.entries;
    const auto it = std::lower_bound(entries.begin(), entries.end(), key,
                                     [](const AssetEntry& e, std::string_view k) { return e.key < k; });
    return it != entries.end() && it->key == key ? &*it : nullptr;
}

Result<std::vector<std::uint8_t>> decompress(const AssetEntry& entry) {
    std::vector<std::uint8_t> bytes(std::max<std::size_t>(entry.size, 1));
    std::size_t decoded_size = bytes.size();
    const auto result = BrotliDecoderDecompress(entry.stored.size(), entry.stored.data(),
                                                &decoded_size, bytes.data());
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != entry.size) {
        return fail("asset " + std::string(entry.key) + " is damaged: it does not decompress to its " +
                    std::to_string(entry.size) + " bytes");
    }
    bytes.resize(decoded_size);
    return bytes;
}

}  // namespace

bool is_page_document(std::string_view url) {
    return url.starts_with(page_origin) && url.substr(page_origin.size()).starts_with('/');
}

Result<Asset> get_asset(const AssetBundle& bundle, std::string_view request_address) {
    const std::string path = request_path(request_address);
    const std::string candidates[] = {path, path + ".html", path + "/index.html", "index.html"};
    for (const std::string& candidate : candidates) {
        const AssetEntry* entry = find_entry(bundle, key_for(candidate));
        if (entry == nullptr) continue;
        auto bytes = decompress(*entry);
        if (!bytes) return fail(std::move(bytes.error()));
        const std::string_view type = content_type_for(path, *bytes);
        return Asset{std::move(*bytes), std::string(entry->key), std::string(type)};
    }
    return fail("asset not found: " + path);
}

std::string content_security_policy(const AssetBundle& bundle) {
    const auto with = [](std::string sources, std::string_view more) {
        if (!more.empty()) (sources += ' ') += more;
        return sources;
    };
    // The page holds the key to the host: whatever got into it may load nothing from
    // elsewhere, frame nothing and post nowhere else.
    return "default-src 'self'; script-src " + with("'self'", bundle.inline_scripts) +
           "; style-src 'self'; style-src-attr " +
           (bundle.inline_style_attributes.empty()
                ? std::string("'none'")
                : with("'unsafe-hashes'", bundle.inline_style_attributes)) +
           "; img-src 'self'; font-src 'self'; connect-src 'self'; media-src 'none'; "
           "frame-src 'none'; worker-src 'none'; object-src 'none'; base-uri 'none'; "
           "form-action 'none'; frame-ancestors 'none'";
}

AssetResponse respond_to_asset_request(const AssetBundle& bundle, std::string_view request_address) {
    const std::pair<std::string, std::string> cors{"Access-Control-Allow-Origin", std::string(page_origin)};
    const std::pair<std::string, std::string> policy{"Content-Security-Policy", content_security_policy(bundle)};
    auto asset = get_asset(bundle, request_address);
    if (!asset) {
        const std::string& message = asset.error();
        return {500, {{"content-type", "text/plain"}, cors, policy}, {message.begin(), message.end()}};
    }
    return {200, {{"content-type", std::move(asset->content_type)}, cors, policy}, std::move(asset->bytes)};
}

}  // namespace tz
