#include "game/BehindYouMonsterJumpscare.h"

namespace bl {

void BehindYouMonsterJumpscare::Reflect(TypeBuilder<BehindYouMonsterJumpscare>& type) {
    type.State("state", &BehindYouMonsterJumpscare::CurrentState)
        .State("HasFinished", &BehindYouMonsterJumpscare::HasFinished)
        .SinglePerObject();
}

} // namespace bl
