#pragma once
// A message-box responder for tests: answers every box with OK and keeps its text, so a test can read what the
// user was told.

#include <string>
#include <vector>

#include "platform/commdlg/MessageBox.h"

inline MessageBoxResponder RecordMessages(std::vector<std::string>& into)
{
    return [&into](const MessageBoxRequest& request) {
        into.push_back(request.text);
        return IDOK;
    };
}
