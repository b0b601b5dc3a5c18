#pragma once

namespace bl {

/// The bones of a humanoid skeleton that game code can ask an animator for.
enum class HumanBodyBones {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    LeftShoulder,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightShoulder,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
};

/// Number of HumanBodyBones values.
inline constexpr int HumanBoneCount = 19;

/// The bone's enumerator name ("LeftUpperArm").
const char* ToString(HumanBodyBones bone);
/// The field name of the bone in scene files: the enumerator in lower camel case ("leftUpperArm").
const char* BoneFieldName(HumanBodyBones bone);

} // namespace bl
