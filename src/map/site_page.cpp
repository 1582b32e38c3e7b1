/*
 * Pulls two short texts out of a saved HTML page by plain string search, with no HTML parser. The
 * whole file is first read into memory, then scanned once per element id. A scan finds the id,
 * cuts out what lies up to the closing tag, and rebuilds it without tags or surplus blanks.
 */
#include "map/site_page.h"

#include <array>
#include <cctype>
#include <utility>

#include "core/file.h"

namespace mirtal {
namespace {

// The text of the element whose id is `id`, up to its closing tag, as plain text.
std::string ElementText(const std::string& html, const std::string& id) {
  std::size_t at = html.find("id=\"" + id + "\"");
  if (at == std::string::npos) return {};
  const std::size_t open = html.rfind('<', at);
  const std::size_t start = html.find('>', at);
  if (open == std::string::npos || start == std::string::npos) return {};
  std::size_t nameEnd = open + 1;
  while (nameEnd < html.size() && std::isalnum(static_cast<unsigned char>(html[nameEnd])))
    ++nameEnd;
  // The tag name read after '<' picks the closing tag: for <td id="site-name"> the search is for
  // "</td". With no closing tag the text stays empty.
  const std::size_t end = html.find("</" + html.substr(open + 1, nameEnd - open - 1), start);
  const std::string inner = html.substr(start + 1, end == std::string::npos ? 0 : end - start - 1);
  static const std::array<std::pair<const char*, const char*>, 8> kEntities{{
      {"&nbsp;", " "}, {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""},
      {"&laquo;", "«"}, {"&raquo;", "»"}, {"&mdash;", "—"}}};
  std::string text;
  bool blank = false;
  for (std::size_t k = 0; k < inner.size();) {
    if (inner[k] == '<') {
      const std::size_t close = inner.find('>', k);
      k = close == std::string::npos ? inner.size() : close + 1;
      blank = true;
      continue;
    }
    std::string piece(1, inner[k]);
    std::size_t length = 1;
    if (inner[k] == '&')
      for (const auto& [entity, character] : kEntities)
        if (inner.compare(k, std::char_traits<char>::length(entity), entity) == 0) {
          piece = character;
          length = std::char_traits<char>::length(entity);
        }
    // Stepping over the whole entity keeps its output from being read again: "&amp;lt;" gives
    // "&lt;", not "<".
    k += length;
    if (piece == " " || piece == "\n" || piece == "\t" || piece == "\r") {
      blank = true;
      continue;
    }
    // A blank is written only once a visible character follows, so leading and trailing ones
    // vanish: "A<br> B " gives "A B".
    if (blank && !text.empty()) text += ' ';
    blank = false;
    text += piece;
  }
  return text;
}

}  // namespace

SitePage ReadSitePage(const std::filesystem::path& page) {
  const File file = OpenToRead(page);
  if (!file) return {};
  std::string html;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
    html.append(buffer, n);
  return {ElementText(html, "site-name"), ElementText(html, "site-address")};
}

}  // namespace mirtal
