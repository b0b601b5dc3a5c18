#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace bl {

/// The second scare: once the ceiling monster has finished, a note slides out under the UV
/// torch, and when the player turns away from it a monster stands behind them and lunges.
///
/// This declares the encounter's state, which the third scare's key gate reads through
/// HasFinished. The state machine that walks these states is not built yet: until it is, the
/// encounter stays in LockedByFirstJumpscare.
class BehindYouMonsterJumpscare : public Component {
public:
    /// The encounter's states, in the order it walks through them.
    enum class SequenceState {
        /// Waiting for the ceiling monster to finish.
        LockedByFirstJumpscare = 0,
        /// Waiting for the torch to light the note's mark.
        WaitingForUvReveal = 1,
        /// The note-slide sequence runs.
        SlidingNote = 2,
        /// Waiting for the player to turn away from the note.
        WaitingForTurnAround = 3,
        /// Monster shown, waiting for the player's look.
        WaitingForMonsterLook = 4,
        /// The attack sequence runs its delays.
        PlayingPreJumpAnimation = 5,
        /// The monster flies towards its jump destination.
        Lunging = 6,
        /// Done until the next reset.
        Finished = 7,
    };

    /// The current state.
    SequenceState CurrentState() const { return state; }
    /// True only in Finished; read every frame by the scare that waits for this one.
    bool HasFinished() const { return state == SequenceState::Finished; }

    static void Reflect(TypeBuilder<BehindYouMonsterJumpscare>& type);

protected:
    /// = LockedByFirstJumpscare. Current state.
    SequenceState state = SequenceState::LockedByFirstJumpscare;
};

} // namespace bl
