#pragma once
// The check of the five wireless forms before the project is handed to the database manager or
// the program download (the body of ucWForm's BeforeWrite): lines the terminal will not use are
// reset, Prompt lines lose their lookup link, prompts are trimmed, byte 565 and the used-line
// counts are written, and the first line set incompletely stops the hand-over with a message.
#include "designer/pages/page.h"
#include "designer/project/state.h"

namespace designer {

// Answers False after the message about the first incomplete line; forms after it are left as
// they were. `host` (may be null) redisplays the selected tree node when it is a form whose lines
// were reset.
bool CheckWForms(DesignerState& s, PageHost* host);

} // namespace designer
