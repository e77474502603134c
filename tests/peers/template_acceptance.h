#pragma once
// What the wireless database manager accepts as an application template: a ".crw" project file
// read as the manager reads it (the tag, the five form blocks, the three lookup blocks), with its
// checks and nothing else. Written from the manager's side alone, so that tests of the designer
// can show that what the designer hands over is served.
//
//   const peers::TemplateVerdict v = peers::CheckTemplate(fileBytes);
//   EXPECT_TRUE(v.accepted) << v.reason;
#include <cstdint>
#include <string>
#include <string_view>

namespace peers {

struct TemplateVerdict {
    bool accepted = false;
    // Why not, in words ("form 2: ..."); empty when accepted.
    std::string reason;
    // What the manager counted.
    int formCount = 0, lookupCount = 0;
    bool rfReadingForm = false; // a used form without a table
};

// The file as bytes; a shorter file reads as if padded with zero bytes.
TemplateVerdict CheckTemplate(std::string_view file);

// The result the manager gives one block: 0 not used, 1 read and counted, 2 invalid.
int FormResult(std::string_view block567, bool* rfReading = nullptr);
int LookupResult(std::string_view block201);

} // namespace peers
