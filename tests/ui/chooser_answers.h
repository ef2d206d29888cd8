#pragma once
// Answers the program's open and save choosers in place of the dialogs, through the chooser
// service's own answer hook: no dialog comes up, nothing depends on its widgets or on its
// asynchronous folder listing. Each request is kept for the test to look at.

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/ui_services.h"

namespace tessary::test {

class ChooserAnswers {
public:
    ChooserAnswers()
        : previous_(setFileChooserAnswer([this](const FileChooserRequest& request) {
              requests.push_back(request);
              if (answers_.empty()) {
                  return std::optional<std::string>();  // nothing arranged: as Cancel
              }
              std::optional<std::string> answer = std::move(answers_.front());
              answers_.pop_front();
              return answer;
          })) {}
    ChooserAnswers(const ChooserAnswers&) = delete;
    ChooserAnswers& operator=(const ChooserAnswers&) = delete;
    ~ChooserAnswers() { setFileChooserAnswer(std::move(previous_)); }

    // The next request is answered with `path`, as the dialog returns it (extension included).
    void choose(std::string path) { answers_.emplace_back(std::move(path)); }
    // The next request is cancelled.
    void cancel() { answers_.emplace_back(std::nullopt); }

    std::vector<FileChooserRequest> requests;

private:
    std::deque<std::optional<std::string>> answers_;
    FileChooserAnswer previous_;
};

}  // namespace tessary::test
