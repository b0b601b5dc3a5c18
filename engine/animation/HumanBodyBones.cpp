/*
 * Gives each humanoid bone its two spellings from one constant table, indexed by the enumerator's
 * value after a bounds check.
 */
#include "engine/animation/HumanBodyBones.h"

namespace bl {
namespace {
struct BoneNames {
    const char* name;
    const char* field;
};
// Rows must stay in enumerator order, because the row number is the bone's value: LeftHand is 8
// and reads the ninth row. A missing row would still compile and leave null names at the end of
// the table.
constexpr BoneNames Names[HumanBoneCount] = {
    {"Hips", "hips"},
    {"Spine", "spine"},
    {"Chest", "chest"},
    {"Neck", "neck"},
    {"Head", "head"},
    {"LeftShoulder", "leftShoulder"},
    {"LeftUpperArm", "leftUpperArm"},
    {"LeftLowerArm", "leftLowerArm"},
    {"LeftHand", "leftHand"},
    {"RightShoulder", "rightShoulder"},
    {"RightUpperArm", "rightUpperArm"},
    {"RightLowerArm", "rightLowerArm"},
    {"RightHand", "rightHand"},
    {"LeftUpperLeg", "leftUpperLeg"},
    {"LeftLowerLeg", "leftLowerLeg"},
    {"LeftFoot", "leftFoot"},
    {"RightUpperLeg", "rightUpperLeg"},
    {"RightLowerLeg", "rightLowerLeg"},
    {"RightFoot", "rightFoot"},
};
} // namespace

const char* ToString(HumanBodyBones bone) {
    const int index = static_cast<int>(bone);
    return index >= 0 && index < HumanBoneCount ? Names[index].name : "?";
}

const char* BoneFieldName(HumanBodyBones bone) {
    const int index = static_cast<int>(bone);
    return index >= 0 && index < HumanBoneCount ? Names[index].field : "?";
}

} // namespace bl
