#pragma once
// The page's files, compressed into the executable, and the rules by which the web view's
// requests for the private scheme are answered from them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"

namespace tz {

// The page's origin: the private scheme and its host. Stored settings belong to this origin,
// so it never changes from one version to the next. Each backend defines it as its web view
// can serve the page from memory (gtk/page_origin.cpp, win32/page_origin.cpp).
extern const std::string_view page_scheme;
extern const std::string_view page_origin;

// Whether `url` is a document of the page's origin (the origin followed by "/").
bool is_page_document(std::string_view url);

struct AssetEntry {
    std::string_view key;                 // "/index.html"
    std::span<const std::uint8_t> stored; // Brotli-compressed bytes
    std::size_t size;                     // uncompressed size
};

struct AssetBundle {
    std::span<const AssetEntry> entries;  // sorted by key
    // The entry document's inline scripts and style attributes, as the policy's source
    // expressions ("'sha256-...'", separated by blanks): only these run or apply.
    std::string_view inline_scripts = {};
    std::string_view inline_style_attributes = {};
};

// The bundle compiled into this executable (generated at build time).
const AssetBundle& asset_bundle();

struct Asset {
    std::vector<std::uint8_t> bytes;  // decompressed
    std::string key;                  // the key that matched
    std::string content_type;
};

// Maps a request address to an asset with the fallbacks (path, path.html, path/index.html,
// index.html). Fails with "asset not found: <looked-up path>" when nothing matches, and with
// a description of the damage when the matching entry does not decompress.
Result<Asset> get_asset(const AssetBundle& bundle, std::string_view request_address);

struct AssetResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;  // includes content-type
    std::vector<std::uint8_t> body;
};

// The content security policy of the page: its own origin for scripts, styles, images,
// fonts and connections, the bundle's inline parts by digest, no frames, no objects.
std::string content_security_policy(const AssetBundle& bundle);

// The full answer to one request of the web view: 200 with the asset, or 500 with
// "asset not found: <path>" as text/plain; either with the page's policy.
AssetResponse respond_to_asset_request(const AssetBundle& bundle, std::string_view request_address);

}  // namespace tz
