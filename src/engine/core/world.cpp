/*
 * Owns the objects and drives their life: creation, copying, waking, starting, updates, activation
 * and removal. new_object stores an object and files it for searches unless it is a template; wake
 * enters components in the update lists, and refresh_effective turns state changes into on_enable
 * and on_disable. A component gets no updates until run_starts has started it. destroy only marks,
 * and remove_destroyed later runs the last callbacks and frees the memory. Between
 * begin_construction and end_construction waking is held back, so that components wake with the
 * whole batch in place.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <cassert>

namespace astral {
namespace {
// Slack for rounding when a due time is compared with the clock: an object due at 2.0000005 is
// already destroyed at 2.0.
constexpr double kDestroyTolerance = 1e-6;
}

void World::remove_poller(FramePoller& poller) { std::erase(pollers_, &poller); }

void World::set_stored_settings(std::unique_ptr<SettingsStore> store) {
    assert(store && "the kept options need a backend");
    stored_settings_ = std::move(store);
}

// ---- objects ------------------------------------------------------------------------------------------------------

GameObject& World::new_object(std::string name, bool is_template) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name), is_template);
    GameObject& object = *owned;
    object.handle_ = handles_.add(&object);
    object.serial_ = next_serial_++;
    // The object's own position in storage_ lets remove_object take it out without a search.
    object.storage_index_ = storage_.size();
    storage_.push_back(std::move(owned));
    // Templates stay out of the search indexes and the construction list, so scene searches do not
    // return them and end_construction does not wake them.
    if (!is_template) {
        index(object);
        if (construction_depth_ > 0) {
            object.under_construction_ = true;
            constructed_.push_back(&object);
        }
    }
    return object;
}

void World::adopt(GameObject& child, GameObject* parent) {
    // keep_world is false: the child keeps its local values and takes its world placement from the
    // parent.
    child.transform_.set_parent(parent ? &parent->transform_ : nullptr, false);
}

GameObject& World::create_object(std::string name, GameObject* parent) {
    GameObject& object = new_object(std::move(name), parent && parent->is_template());
    if (parent) adopt(object, parent);
    return object;
}

GameObject& World::create_template(std::string name) {
    GameObject& object = new_object(name, true);
    // A repeated name points the entry at the newer template; the earlier object stays in storage
    // but is no longer found by that name.
    templates_[std::move(name)] = &object;
    return object;
}

GameObject* World::find_template(std::string_view name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : it->second;
}

std::vector<std::string_view> World::template_names() const {
    std::vector<std::string_view> names;
    for (const auto& entry : templates_) names.push_back(entry.first);
    // Sorted so that the result does not depend on the order in which the map yields its entries.
    std::sort(names.begin(), names.end());
    return names;
}

Component& World::attach(GameObject& object, std::unique_ptr<Component> owned) {
    Component& c = *owned;
    c.object_ = &object;
    // The owner and the handle are set before wake(), because awake() runs component code that may
    // use both. The cast makes the stored pointer a Component*, whatever the concrete type.
    c.handle_ = handles_.add(static_cast<Component*>(&c));
    object.components_.push_back(std::move(owned));
    if (!object.is_template_) count_held(c, true);
    if (!object.is_template_ && !object.under_construction_ && object.active_in_hierarchy_) wake(c);
    return c;
}

void World::count_held(const Component& c, bool added) {
    // Counts the component under its own type and each base, so the count of a base type includes
    // the components derived from it.
    for (const TypeInfo* type = &c.type(); type; type = type->base) {
        size_t& count = held_[type];
        count = added ? count + 1 : count - 1;
    }
}

GameObject& World::copy_tree(const GameObject& original, RefRemap& remap, std::vector<GameObject*>& made) {
    GameObject& copy = new_object(original.name_, false);
    // Set even outside a construction block: attach() would otherwise wake components whose fields
    // have not been copied yet. wake_tree or end_construction clears it.
    copy.under_construction_ = true;
    made.push_back(&copy);
    remap[original.handle_] = copy.handle_;
    copy.tag_ = original.tag_;
    // new_object filed the copy under its initial tag, so its index entry has to move once tag_
    // has been overwritten.
    if (copy.tag_ != "Untagged") retag(copy, "Untagged");
    copy.layer_ = original.layer_;
    copy.active_self_ = original.active_self_;
    copy.transform_.local_position_ = original.transform_.local_position_;
    copy.transform_.local_rotation_ = original.transform_.local_rotation_;
    copy.transform_.local_scale_ = original.transform_.local_scale_;
    for (const auto& c : original.components_) {
        std::unique_ptr<Component> made_component = c->type().create ? c->type().create() : nullptr;
        assert(made_component && "an abstract component cannot sit on an object");
        Component& added = attach(copy, std::move(made_component));
        remap[c->handle_] = added.handle_;
    }
    for (const Transform* child : original.transform_.children_) {
        GameObject& child_copy = copy_tree(child->object(), remap, made);
        // The links are written directly rather than through set_parent, which would send
        // notifications and refresh activation for a half-built tree.
        child_copy.transform_.parent_ = &copy.transform_;
        copy.transform_.children_.push_back(&child_copy.transform_);
    }
    return copy;
}

void World::wake_tree(GameObject& root) {
    // Cleared one object at a time, parents first. While a parent's awake() runs, its children are
    // still under construction, so a component added to a child waits for that child's turn.
    root.under_construction_ = false;
    if (root.active_in_hierarchy_) {
        // Index loop: an awake() may add components.
        for (size_t i = 0; i < root.components_.size(); ++i) wake(*root.components_[i]);
    }
    for (size_t i = 0; i < root.transform_.children_.size(); ++i) wake_tree(root.transform_.children_[i]->object());
}

GameObject& World::instantiate(const GameObject& original, Vec3 position, Quat rotation) {
    return copy_of(original, position, rotation, nullptr);
}

GameObject& World::instantiate(const GameObject& original) {
    return copy_of(original, original.transform().position(), original.transform().rotation(), nullptr);
}

GameObject& World::instantiate(const GameObject& original, Transform& parent) {
    return copy_of(original, original.transform().local_position(), original.transform().local_rotation(), &parent);
}

GameObject& World::copy_of(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
    RefRemap remap;
    std::vector<GameObject*> made;
    GameObject& root = copy_tree(original, remap, made);
    // Fields are copied once the whole tree exists, so that references inside it can be remapped.
    std::vector<const GameObject*> sources;
    // Children are pushed in reverse so that the first is popped first. A root with children A and
    // B, where A has a child A1, gives root, A, A1, B, so sources[i] is the original of made[i].
    std::vector<const GameObject*> stack{&original};
    while (!stack.empty()) {  // the same pre-order as copy_tree
        const GameObject* o = stack.back();
        stack.pop_back();
        sources.push_back(o);
        for (auto it = o->transform_.children_.rbegin(); it != o->transform_.children_.rend(); ++it) {
            stack.push_back(&(*it)->object());
        }
    }
    for (size_t i = 0; i < made.size(); ++i) {
        for (size_t j = 0; j < made[i]->components_.size(); ++j) {
            const Component& src = *sources[i]->components_[j];
            copy_fields(src.type(), *made[i]->components_[j], src, &remap);
        }
    }
    // Replaces the local placement copied from the original. With a parent these values are
    // relative to it; without one they are the world placement.
    root.transform_.local_position_ = position;
    root.transform_.local_rotation_ = rotation.normalized();
    if (parent) {
        root.transform_.parent_ = parent;
        parent->children_.push_back(&root.transform_);
    }
    notify_transform_changed();
    init_active(root, parent ? parent->object().active_in_hierarchy_ : true);
    if (construction_depth_ == 0) wake_tree(root);  // otherwise end_construction wakes it
    return root;
}

void World::init_active(GameObject& object, bool parent_active) {
    // Sets the flags without callbacks, unlike refresh_active, because nothing in the new copy is
    // awake yet. An object whose own flag is on still ends up inactive under an inactive parent.
    object.active_in_hierarchy_ = object.active_self_ && parent_active;
    for (Transform* child : object.transform_.children_) init_active(child->object(), object.active_in_hierarchy_);
}

void World::destroy(GameObject& object) {
    if (object.marked_for_destroy_) return;
    if (object.is_template_) {
        log_.error("Refused to destroy the template '" + object.path() + "'.");
        return;
    }
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // The whole subtree is marked, so a later destroy() of a child returns at once; only the
        // top object is queued, and remove_object takes the rest with it.
        o->marked_for_destroy_ = true;
        for (Transform* child : o->transform_.children_) stack.push_back(&child->object());
    }
    marked_.push_back(&object);
}

void World::destroy(GameObject& object, float delay) {
    if (delay <= 0) {
        destroy(object);
        return;
    }
    // Stores a handle rather than a pointer, since the object may be removed by other means before
    // the delay runs out.
    delayed_destroys_.push_back({object.handle_, clock_now_.time + delay});
}

void World::keep_across_loads(GameObject& object) {
    GameObject* root = &object;
    while (root->transform_.parent_) root = &root->transform_.parent_->object();
    // The flag goes on the root because apply_scene_load looks only at roots, so the whole tree
    // around the object is kept.
    root->keep_across_loads_ = true;
}

// ---- activation -----------------------------------------------------------------------------------------------

void World::wake(Component& c) {
    if (c.awoken_) return;
    // Set before awake(), so that a nested call from there cannot wake the component twice.
    c.awoken_ = true;
    const TypeInfo& type = c.type();
    for (size_t phase = 0; phase < kUpdatePhases; ++phase) {
        if (!type.updates_in[phase]) continue;
        std::vector<Component*>& members = update_lists_[phase].members;
        // The slot is remembered for each phase so that remove_object can blank it directly. Being
        // listed early does no harm to the order of callbacks, as update_phase also asks for
        // started_ and effective_.
        c.phase_index_[phase] = members.size();
        members.push_back(&c);
    }
    c.awake();
    refresh_effective(c);
}

void World::refresh_effective(Component& c) {
    GameObject& o = *c.object_;
    bool want = c.awoken_ && c.enabled_ && o.active_in_hierarchy_ && !o.is_template_;
    if (want == c.effective_) return;
    // Stored before the callback, so that a nested refresh from on_enable or on_disable compares
    // against the new state and does not repeat the call.
    c.effective_ = want;
    if (want) {
        c.on_enable();
        if (!c.started_) queue_start(c);
    } else {
        c.on_disable();
    }
}

void World::refresh_active(GameObject& object, bool parent_active) {
    bool now = object.active_self_ && parent_active;
    // Children depend only on this result, so an unchanged value ends the walk. Turning on an
    // object under an inactive parent changes nothing below it.
    if (now == object.active_in_hierarchy_) return;
    object.active_in_hierarchy_ = now;
    if (!object.is_template_ && !object.under_construction_) {
        for (size_t i = 0; i < object.components_.size(); ++i) {
            Component& c = *object.components_[i];
            // A component on an object that was inactive until now gets its awake() here; wake()
            // then calls refresh_effective itself.
            if (now && !c.awoken_) {
                wake(c);
            } else {
                refresh_effective(c);
                if (!now) c.stop_all_routines();
            }
        }
    }
    for (size_t i = 0; i < object.transform_.children_.size(); ++i) {
        refresh_active(object.transform_.children_[i]->object(), now);
    }
}

void World::queue_start(Component& c) {
    if (c.start_queued_ || c.started_) return;
    c.start_queued_ = true;
    start_queue_.push_back(&c);
}

void World::run_starts() {
    // A start() may create components whose start() then runs in this same pass.
    for (size_t i = 0; i < start_queue_.size(); ++i) {
        Component* c = start_queue_[i];
        if (!c) continue;
        // The slot is blanked before start() runs, so later code that clears queue entries finds
        // nothing left of this component.
        start_queue_[i] = nullptr;
        c->start_queued_ = false;
        if (!c->effective_ || c->started_) continue;  // queued again when it is next enabled
        c->started_ = true;
        c->start();
    }
    start_queue_.clear();
}

void World::begin_construction() { ++construction_depth_; }

void World::end_construction() {
    assert(construction_depth_ > 0);
    // Blocks may nest; only the outermost end wakes what was built.
    if (--construction_depth_ > 0) return;
    std::vector<GameObject*> built = std::move(constructed_);
    constructed_.clear();
    // Every flag is cleared before the first awake(), so a component that an awake() adds to
    // another active object of the batch wakes at once instead of waiting.
    for (GameObject* o : built) o->under_construction_ = false;
    for (GameObject* o : built) {
        if (!o->active_in_hierarchy_) continue;
        for (size_t i = 0; i < o->components_.size(); ++i) wake(*o->components_[i]);
    }
}

// ---- searches -------------------------------------------------------------------------------------------------

void World::index(GameObject& object) {
    scene_objects_.insert(object.serial_, &object);
    by_tag_[object.tag_].insert(object.serial_, &object);
    by_name_[object.name_].insert(object.serial_, &object);
}

void World::unindex(GameObject& object) {
    scene_objects_.erase(object.serial_);
    if (auto it = by_tag_.find(object.tag_); it != by_tag_.end()) {
        it->second.erase(object.serial_);
        if (it->second.empty()) by_tag_.erase(it);
    }
    if (auto it = by_name_.find(object.name_); it != by_name_.end()) {
        it->second.erase(object.serial_);
        if (it->second.empty()) by_name_.erase(it);
    }
}

// Expects object.tag_ to hold the new tag already; old_tag is needed to find the entry to remove.
void World::retag(GameObject& object, const std::string& old_tag) {
    if (object.is_template_) return;
    if (auto it = by_tag_.find(old_tag); it != by_tag_.end()) {
        it->second.erase(object.serial_);
        if (it->second.empty()) by_tag_.erase(it);
    }
    by_tag_[object.tag_].insert(object.serial_, &object);
}

void World::rename(GameObject& object, const std::string& old_name) {
    if (object.is_template_) {
        auto it = templates_.find(old_name);
        // Another template may have taken over the old name, in which case its entry must stay.
        if (it != templates_.end() && it->second == &object) {
            templates_.erase(it);
            templates_[object.name_] = &object;
        }
        return;
    }
    if (auto it = by_name_.find(old_name); it != by_name_.end()) {
        it->second.erase(object.serial_);
        if (it->second.empty()) by_name_.erase(it);
    }
    by_name_[object.name_].insert(object.serial_, &object);
}

GameObject* World::find_with_tag(std::string_view tag) const {
    auto it = by_tag_.find(tag);
    if (it == by_tag_.end()) return nullptr;
    for (GameObject* object : it->second) {
        if (object->active_in_hierarchy_) return object;
    }
    return nullptr;
}

std::vector<GameObject*> World::find_all_with_tag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for_each_with_tag(tag, [&](GameObject& object) { out.push_back(&object); });
    return out;
}

GameObject* World::find(std::string_view path) const {
    size_t slash = path.find('/');
    // A name without a slash matches an active object at any depth; a path with one must begin at
    // a root.
    if (slash == std::string_view::npos) {
        auto it = by_name_.find(path);
        if (it == by_name_.end()) return nullptr;
        for (GameObject* object : it->second) {
            if (object->active_in_hierarchy_) return object;
        }
        return nullptr;
    }
    auto it = by_name_.find(path.substr(0, slash));
    if (it == by_name_.end()) return nullptr;
    for (GameObject* root : it->second) {
        if (root->transform_.parent_) continue;
        const Transform* t = &root->transform_;
        std::string_view rest = path.substr(slash + 1);
        // For "A/B/C", root A is looked up first, then child B, then C. A missing step leaves t
        // null and the next root named A is tried. Inactive steps are passed through, but the
        // final test covers them, since active_in_hierarchy_ includes the ancestors.
        while (t && !rest.empty()) {
            size_t next = rest.find('/');
            t = t->find(rest.substr(0, next));
            rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
        }
        if (t && t->object().active_in_hierarchy_) return &t->object();
    }
    return nullptr;
}

std::vector<GameObject*> World::roots() const {
    std::vector<GameObject*> out;
    for (GameObject* object : scene_objects_) {
        if (!object->transform_.parent_) out.push_back(object);
    }
    return out;
}

// ---- the frame's phases ---------------------------------------------------------------------------------------

void World::update_phase(UpdatePhase phase) {
    // The order must match the values of UpdatePhase and the order of updates_in, because one
    // index serves all three.
    static constexpr std::array<void (Component::*)(), kUpdatePhases> kCallbacks = {
        &Component::fixed_update, &Component::update, &Component::late_update};
    void (Component::*callback)() = kCallbacks[static_cast<size_t>(phase)];
    const std::vector<Component*>& members = update_lists_[static_cast<size_t>(phase)].members;
    size_t count = members.size();  // components woken during the phase wait for their start()
    for (size_t i = 0; i < count; ++i) {
        // Read by index on each pass, since a callback may wake components and make the vector
        // reallocate. Removed components leave null slots.
        Component* c = members[i];
        if (c && c->started_ && c->effective_) (c->*callback)();
    }
}

void World::process_delayed_destroys() {
    if (delayed_destroys_.empty()) return;
    std::vector<DelayedDestroy> due;
    std::erase_if(delayed_destroys_, [&](const DelayedDestroy& d) {
        if (d.due > clock_now_.time + kDestroyTolerance) return false;
        due.push_back(d);
        return true;
    });
    for (const DelayedDestroy& d : due) {
        // A handle whose object has gone yields null, and the entry is dropped.
        if (auto* object = static_cast<GameObject*>(handles_.get(d.object))) destroy(*object);
    }
}

void World::remove_destroyed() {
    // Repeats because on_disable() or on_destroy() may destroy further objects, which land in
    // marked_ again.
    while (!marked_.empty()) {
        std::vector<Handle> batch;
        // Handles are collected because one removal can take another entry with it: if a child was
        // destroyed before its parent, removing either must not leave a dangling pointer in the
        // batch.
        for (GameObject* o : marked_) batch.push_back(o->handle_);
        marked_.clear();
        for (Handle h : batch) {
            if (auto* object = static_cast<GameObject*>(handles_.get(h))) remove_object(*object);
        }
    }
    // Compact the update lists now and then rather than at every removal.
    for (size_t phase = 0; phase < kUpdatePhases; ++phase) {
        UpdateList& list = update_lists_[phase];
        // Both limits must be passed: 300 empty slots among 1000 are compacted, since 1200 exceeds
        // 1000, but 300 among 1200 are left for later.
        if (list.removed <= 256 || list.removed * 4 <= list.members.size()) continue;
        std::erase(list.members, nullptr);
        // The survivors have moved, and remove_object relies on these positions.
        for (size_t i = 0; i < list.members.size(); ++i) list.members[i]->phase_index_[phase] = i;
        list.removed = 0;
    }
}

void World::remove_object(GameObject& object) {
    // Leave the parent first, so that the rest of the scene no longer sees the subtree.
    if (object.transform_.parent_) {
        auto& siblings = object.transform_.parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &object.transform_));
        object.transform_.parent_ = nullptr;
    }
    std::vector<GameObject*> subtree{&object};
    // The list grows while it is walked, which puts parents before their children.
    for (size_t i = 0; i < subtree.size(); ++i) {
        for (Transform* child : subtree[i]->transform_.children_) subtree.push_back(&child->object());
    }
    // The callbacks run for the whole subtree before anything is freed, so an on_destroy() can
    // still reach other objects of the subtree.
    for (GameObject* o : subtree) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            c.stop_all_routines();
            if (c.effective_) {
                c.effective_ = false;
                c.on_disable();
            }
            // A component that never woke gets no on_destroy().
            if (c.awoken_) c.on_destroy();
            c.stop_all_routines();  // on_destroy may have started one
        }
    }
    // Backwards through the list, so children are freed before their parents.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* o = *it;
        for (const auto& c : o->components_) {
            if (!o->is_template_) count_held(*c, false);
            for (size_t phase = 0; phase < kUpdatePhases; ++phase) {
                if (c->phase_index_[phase] == Component::kNotUpdated) continue;
                // Blanked rather than erased, so the slots remembered by other components stay
                // right.
                update_lists_[phase].members[c->phase_index_[phase]] = nullptr;
                ++update_lists_[phase].removed;
            }
            if (c->start_queued_) std::replace(start_queue_.begin(), start_queue_.end(), c.get(), static_cast<Component*>(nullptr));
            handles_.remove(c->handle_);
        }
        unindex(*o);
        handles_.remove(o->handle_);
        size_t index = o->storage_index_;
        std::unique_ptr<GameObject> owned = std::move(storage_[index]);
        // The last object fills the gap and its index is corrected, which keeps removal cheap but
        // does not preserve the order of storage_.
        if (index + 1 != storage_.size()) {
            storage_[index] = std::move(storage_.back());
            storage_[index]->storage_index_ = index;
        }
        storage_.pop_back();
        owned.reset();
    }
}

// Only stores the request, so the scene is not torn down under the caller; a second request before
// apply_scene_load replaces the first.
void World::load_scene(std::function<void(World&)> build) { pending_scene_ = std::move(build); }

void World::apply_scene_load() {
    if (!pending_scene_) return;
    auto build = std::move(pending_scene_);
    // Emptied before build runs, so that a load_scene() made while building is kept for the next
    // call.
    pending_scene_ = nullptr;
    for (GameObject* root : roots()) {
        if (!root->keep_across_loads_) destroy(*root);
    }
    // The old objects are gone before the new scene is built, so searches made by build cannot
    // return them.
    remove_destroyed();
    begin_construction();
    build(*this);
    end_construction();
}

}  // namespace astral
