#pragma once
#include "engine/core/CallbackList.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

namespace bl {

/// Shows one message out of a list in a text component, stepping forward and back; stepping
/// past the last message raises OnComplete (again on every further step) and leaves the text as
/// it was.
class ShowMessageFromList : public Component {
public:
    /// = none. "The text mesh the message is output to".
    Ref<Text> messageOutput;
    /// Raised by NextMessage once the list is done.
    CallbackList<> OnComplete;
    /// = empty. "The list of messages that are shown"; each may run over several lines.
    std::vector<std::string> messages;

    /// Steps forward and shows, or raises OnComplete past the end.
    void NextMessage();
    /// Steps back and shows; from the first message it shows the second, from past the end the
    /// last.
    void PreviousMessage();
    /// Selects `value` (not held to the list) and shows it.
    void ShowMessageAtIndex(int value);
    int Index() const { return index_; }

    /// Shows the first message.
    void OnStart() override;

    static void Reflect(TypeBuilder<ShowMessageFromList>& type);

private:
    int Count() const { return static_cast<int>(messages.size()); }
    /// Shows the message at the absolute value of the index; nothing outside the list.
    void ShowMessage();

    int index_ = 0;
};

} // namespace bl
