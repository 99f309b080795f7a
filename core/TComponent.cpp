/*
 * Implements run-time class checks and the ownership tree. Class checks follow the parent links
 * from the object's own class to the root. Ownership is held twice, in the child's owner pointer
 * and in the owner's list, and inserting or removing updates both. Destruction marks the whole
 * subtree before anything in it is freed.
 */
#include "core/TComponent.h"

#include <algorithm>

namespace core {

const ClassInfo* TObject::StaticClassInfo()
{
    static const ClassInfo info{"TObject", nullptr};
    return &info;
}

bool TObject::InheritsFrom(const ClassInfo* cls) const
{
    // Comparing addresses works because each class has one static ClassInfo.
    for (const ClassInfo* c = ClassType(); c; c = c->parent)
        if (c == cls)
            return true;
    return false;
}

bool TObject::InheritsFrom(const QString& className) const
{
    for (const ClassInfo* c = ClassType(); c; c = c->parent)
        if (className.compare(QLatin1String(c->name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

TComponent::TComponent(TComponent* owner)
{
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // Repeats what Free has begun, for components deleted directly or held as plain objects.
    MarkDestroying();
    DestroyComponents();
    if (owner_)
        owner_->RemoveComponent(this);
}

void TComponent::SetName(const QString& name)
{
    name_ = name;
}

TComponent* TComponent::FindComponent(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (TComponent* c : components_)
        if (c->name_.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component)
{
    // Leaving the old owner first keeps a component in one list, so it is not freed twice.
    if (component->owner_)
        component->owner_->RemoveComponent(component);
    components_.push_back(component);
    component->owner_ = this;
}

void TComponent::RemoveComponent(TComponent* component)
{
    auto it = std::find(components_.begin(), components_.end(), component);
    if (it != components_.end())
        components_.erase(it);
    if (component->owner_ == this)
        component->owner_ = nullptr;
}

void TComponent::Free()
{
    // Must precede delete: inside this class's destructor a virtual call no longer reaches the
    // descendant.
    BeforeDestruction();
    delete this;
}

void TComponent::DestroyComponents()
{
    while (!components_.empty()) {
        TComponent* last = components_.back();
        // Detached first, so the child's destructor finds no owner to call back. The list is read
        // afresh each round because a freed child may take siblings with it.
        RemoveComponent(last);
        last->Free();
    }
}

void TComponent::BeforeDestruction()
{
    MarkDestroying();
}

void TComponent::MarkDestroying()
{
    if (state_ & csDestroying)
        return;
    state_ |= csDestroying;
    for (TComponent* c : components_)
        c->MarkDestroying();
}

} // namespace core
