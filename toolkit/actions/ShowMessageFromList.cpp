#include "toolkit/actions/ShowMessageFromList.h"

#include "engine/core/Math.h"

#include <limits>

namespace bl {

void ShowMessageFromList::OnStart() {
    ShowMessage();
}

void ShowMessageFromList::NextMessage() {
    // Reaching the count means the list is done; the index is not wrapped, so every further
    // step raises again. At the largest int it stays there: it is past the end either way.
    if (index_ < std::numeric_limits<int>::max())
        ++index_;
    if (Count() == 0 || index_ % Count() < index_) {
        OnComplete.Invoke();
        return;
    }
    ShowMessage();
}

void ShowMessageFromList::PreviousMessage() {
    if (Count() == 0)
        return;
    index_ = math::StepIndex(index_, -1, Count());
    ShowMessage();
}

void ShowMessageFromList::ShowMessageAtIndex(int value) {
    // With 3 messages, 7 is stored but leaves the text unchanged, and a following NextMessage
    // raises OnComplete.
    index_ = value;
    ShowMessage();
}

void ShowMessageFromList::ShowMessage() {
    const std::size_t entry = math::IndexEntry(index_);
    Text* output = messageOutput.Get();
    if (!output || entry >= messages.size())
        return;
    output->text = messages[entry];
}

void ShowMessageFromList::Reflect(TypeBuilder<ShowMessageFromList>& type) {
    using S = ShowMessageFromList;
    type.Field("messageOutput", &S::messageOutput, {.tooltip = "The text mesh the message is output to"})
        .Field("OnComplete", &S::OnComplete)
        .Field("messages", &S::messages, {.tooltip = "The list of messages that are shown"})
        .State("index", &S::Index)
        .Operation("NextMessage", &S::NextMessage)
        .Raises("OnComplete")
        .Operation("PreviousMessage", &S::PreviousMessage)
        .Operation("ShowMessageAtIndex", &S::ShowMessageAtIndex);
}

} // namespace bl
