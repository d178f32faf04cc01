#pragma once

#include "Model.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvanth::devserver {

class Store;

// One answer of the web side: either a body or a file to send.
struct SiteResponse {
    int status = 200;
    std::string reason = "OK";
    std::string contentType = "text/html; charset=utf-8";
    std::string body;
    std::string filePath;  // when set, the file's bytes are the body
    std::uint64_t fileSize = 0;
};

// The operator's web pages on loopback: the home page, the ranking, the
// top-up pages, and the files of the published update, confined to their
// folder.
class Site {
public:
    Site(Store &store, std::string publishDir) : m_store(store), m_publishDir(std::move(publishDir)) {}

    SiteResponse respond(std::string_view method, std::string_view target);

private:
    SiteResponse publishedFile(const std::string &path);

    Store &m_store;
    std::string m_publishDir;
};

std::string htmlEscape(std::string_view text);
// Nothing for a malformed escape; `plusIsSpace` for query parts.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace = false);
std::vector<std::pair<std::string, std::string>> parseQuery(std::string_view query);
// Bytes as readable UTF-8: kept when they are UTF-8 already, else read as GBK.
std::string displayText(std::string_view bytes);

std::string homePage();
std::string rankingPage(const std::vector<RankingRow> &rows);
std::string topUpPage(std::string_view title, const std::vector<std::pair<std::string, std::string>> &order);

}  // namespace corvanth::devserver
