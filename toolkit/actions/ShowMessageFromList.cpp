#include "toolkit/actions/ShowMessageFromList.h"

#include "toolkit/actions/ClipIndex.h"

namespace bl {

void ShowMessageFromList::OnStart() {
    ShowMessage();
}

void ShowMessageFromList::NextMessage() {
    ++index_;
    // Reaching the count means the list is done; the index is not wrapped, so every further
    // step raises again.
    if (Count() == 0 || index_ % Count() < index_) {
        OnComplete.Invoke();
        return;
    }
    ShowMessage();
}

void ShowMessageFromList::PreviousMessage() {
    if (Count() == 0)
        return;
    index_ = clip_index::Step(index_, -1, Count());
    ShowMessage();
}

void ShowMessageFromList::ShowMessageAtIndex(int value) {
    index_ = value;
    ShowMessage();
}

void ShowMessageFromList::ShowMessage() {
    const int entry = clip_index::Entry(index_);
    Text* output = messageOutput.Get();
    if (!output || entry >= Count())
        return;
    output->text = messages[static_cast<std::size_t>(entry)];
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
