#pragma once

#include <filesystem>
#include <string>

namespace mirtal {

// What the report takes from the site's page: the object and its address.
struct SitePage {
  std::string name;     // of the cell with id "site-name"
  std::string address;  // of the cell with id "site-address"
};

// The page's two cells as plain text (tags left out, the usual entities read, blanks run
// together); a page or a cell that is missing gives an empty text.
SitePage ReadSitePage(const std::filesystem::path& page);

}  // namespace mirtal
