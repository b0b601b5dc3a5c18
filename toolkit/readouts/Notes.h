#pragma once
#include "engine/core/Reflection.h"

#include <string>

namespace bl {

/// A free text for the people who build the scenes; it does nothing at run time.
class Notes : public Component {
public:
    /// = "- Add notes here". Edited as a text area of 20 to 1000 lines.
    std::string notes = "- Add notes here";

    static void Reflect(TypeBuilder<Notes>& type) { type.Field("notes", &Notes::notes); }
};

} // namespace bl
