#pragma once
/// Scene files: JSON descriptions of object trees (objects, transforms, children, components and
/// their field values, references by object path, event-hook bindings, template instances),
/// turned into game objects through the type registry. A file that fails to load is rejected
/// whole, with one error naming the file, the object path and the field.
#include <memory>
#include <string>
#include <vector>

namespace bl {

class GameObject;
class Transform;
class Component;
class World;

/// Builds the objects of the scene file at `path`, detached from the world (no component hook
/// runs), and appends them to `out`, parents before children. Templates are read from the
/// "templates" folder beside the file's folder; a template name with an extension
/// ("models/crawler.glb") names an asset of the world's assets folder read as an ObjectTemplate.
/// An instance may carry "overrides": [ { "path": "Armature/Hips", "active": false,
/// "components": [ { "type": ..., "fields": { ... } } ] } ], each setting the fields of the
/// object's first component of that type (adding one when it has none). On failure `out` is left as it was and `error`
/// holds one message naming the file, the object path and the field. Matches
/// SceneManager::SceneBuilder.
bool BuildSceneFile(World& world, const std::string& path, std::vector<std::unique_ptr<GameObject>>& out,
                    std::string& error);

/// Checks the scene file at `path` and the templates it uses without building anything into
/// the world: every fault found is appended to `faults`, each one line naming the file, object,
/// component and field as a failed load would (a fault inside a template through its
/// instance). True when there is none. A fault that leaves nothing to check below it (bad JSON,
/// an object without a name, an unknown component type) hides the faults of what it stops.
bool CheckSceneFile(World& world, const std::string& path, std::vector<std::string>& faults);

/// Registers every `assetsFolder`/scenes/*.json as a built-in scene of `world` (named after the
/// file), makes BuildSceneFile its scene builder and `assetsFolder`/templates the folder that
/// Instantiate reads. Template files are parsed and checked once per world, on first use by a
/// scene or by Instantiate, and then built from that cached form; a scene file is parsed again
/// only when its text differs from the one the world's parsed copy was made from.
void InstallSceneFiles(World& world, const std::string& assetsFolder);

/// Forgets the template and scene files `world` has read, so that the next use reads each file
/// again (after the files changed on disk). InstallSceneFiles does this too.
void ClearTemplateCache(World& world);

/// Builds the template file `templateName`.json of `world`'s templates folder (or, for a name
/// with an extension, the asset template of the assets folder) into the world: as a child of `parent` (the template's transform read as the local pose) in the
/// parent's scene, or as a root of the active scene. All or nothing: on failure nothing is made,
/// one error is logged and the result is nullptr. The file is read on first use only: later
/// calls build from the world's cached copy (a template that failed fails again the same way).
GameObject* Instantiate(World& world, const std::string& templateName, Transform* parent = nullptr);

/// Whether `templateName` names a template file of the world's templates folder (or one read
/// already); false with the reason when the name escapes the folder or the file does not exist.
/// A world without installed scene files cannot tell, and takes every name that keeps the rule.
bool TemplateExists(World& world, const std::string& templateName, std::string& error);
/// A field check (TypeBuilder Options::check) for fields that name templates.
bool CheckTemplateName(Component& component, const std::string& templateName, std::string& error);

} // namespace bl
