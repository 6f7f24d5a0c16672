// Dialog templates as the program registers them from its resource file. A text that parses registers the same
// templates; one that is refused registers nothing.
#include <string>
#include <vector>

#include "platform/dlg/DialogTemplate.h"
#include "tests/fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpProgram();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<DialogTemplate> templates;
    std::string error;
    const bool parsed = ParseDialogTemplates(text.c_str(), templates, error);
    if (!parsed && !templates.empty()) {
        fuzz::Fail("a refused template text left templates behind");
    }
    if (RegisterDialogResources(text.c_str(), &error) != parsed) {
        fuzz::Fail("registering and parsing disagree about a template text");
    }
    for (const DialogTemplate& t : templates) {
        if (!FindDialogTemplate(t.id)) {
            fuzz::Fail("a parsed template is not found by its id");
        }
    }
    return 0;
}
