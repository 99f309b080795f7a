#pragma once
// The component model every window, dataset and module stands on: named objects with an owner that
// frees them, and class names that can be asked at run time ("the exact class TEdit" versus "a TEdit
// or any descendant").
//
// Each class declares its name and parent once, inside its body:
//     class TEdit : public TCustomEdit {
//         NORIX_CLASS(TEdit, TCustomEdit)
//     public:
//         explicit TEdit(core::TComponent* owner);
//     };
// Window classes of the system do the same (NORIX_CLASS(TF_Erro, ui::TForm)).
//
// Lifetime: an owner frees what it owns, newest first. Free a component with Free() (or FreeAndNil),
// not delete: Free runs the class's BeforeDestruction (forms fire OnDestroy there, while the
// descendant's members still exist). Create forms and modules with core::Create<T>(owner, ...),
// which runs AfterConstruction once every constructor has finished (forms fire OnCreate there).
#include <QString>
#include <memory>
#include <type_traits>
#include <vector>

namespace core {

struct ClassInfo {
    const char* name;
    const ClassInfo* parent;
};

#define NORIX_CLASS(Class, Parent)                                                              \
public:                                                                                         \
    static const ::core::ClassInfo* StaticClassInfo()                                           \
    {                                                                                           \
        static const ::core::ClassInfo info{#Class, Parent::StaticClassInfo()};                 \
        return &info;                                                                           \
    }                                                                                           \
    const ::core::ClassInfo* ClassType() const override { return StaticClassInfo(); }           \
                                                                                                \
private:

// The root of every class with a run-time class name.
class TObject {
public:
    virtual ~TObject() = default;
    static const ClassInfo* StaticClassInfo();
    virtual const ClassInfo* ClassType() const { return StaticClassInfo(); }

    QString ClassName() const { return QString::fromLatin1(ClassType()->name); }
    // True for this exact class and every class it descends from (names compared without case).
    bool InheritsFrom(const QString& className) const;
    bool InheritsFrom(const ClassInfo* cls) const;
    // The platform's "is": this class or a descendant.
    template <class T> bool Is() const { return InheritsFrom(T::StaticClassInfo()); }
    // The exact class, as a rule naming one class and none of its descendants means it.
    template <class T> bool IsExactly() const { return ClassType() == T::StaticClassInfo(); }
};

enum ComponentStateFlag { csLoading = 1, csDestroying = 2 };

class TComponent : public TObject {
    NORIX_CLASS(TComponent, TObject)
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    QString Name() const { return name_; }
    virtual void SetName(const QString& name);
    TComponent* Owner() const { return owner_; }

    int ComponentCount() const { return int(components_.size()); }
    TComponent* Components(int index) const { return components_.at(std::size_t(index)); }
    const std::vector<TComponent*>& ComponentList() const { return components_; }
    // A component owned directly by this one, by name without regard to case; nullptr when absent.
    TComponent* FindComponent(const QString& name) const;
    template <class T> T* Find(const QString& name) const { return dynamic_cast<T*>(FindComponent(name)); }

    intptr_t Tag() const { return tag_; }
    void SetTag(intptr_t tag) { tag_ = tag; }

    int ComponentState() const { return state_; }
    bool Destroying() const { return (state_ & csDestroying) != 0; }

    // Ownership moves as the platform's InsertComponent/RemoveComponent do.
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    // Runs BeforeDestruction, then deletes; what this owns goes with it, newest first.
    void Free();
    // Frees every owned component, newest first.
    void DestroyComponents();

    // Text properties by name ("Caption", "Hint" ...), for the translator; false when the class
    // has no such property.
    virtual bool SetStringProperty(const QString& property, const QString& value) { return false; }
    virtual bool GetStringProperty(const QString& property, QString& value) const { return false; }

    // Two-phase construction hooks, see core::Create. A form calls Loaded on each component it
    // owns once all are built (translators apply the active language there).
    virtual void AfterConstruction() {}
    virtual void Loaded() {}
    virtual void BeforeDestruction();

protected:
    // Marks this component and everything it owns as going away, so that no event reaches
    // half-destroyed objects.
    void MarkDestroying();

private:
    QString name_;
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    intptr_t tag_ = 0;
    int state_ = 0;
};

// Constructs a component and then runs its AfterConstruction, once every constructor has run.
template <class T, class... Args> T* Create(Args&&... args)
{
    static_assert(std::is_base_of_v<TComponent, T>);
    T* created = new T(std::forward<Args>(args)...);
    created->AfterConstruction();
    return created;
}

template <class T> void FreeAndNil(T*& component)
{
    T* doomed = component;
    component = nullptr;
    if (doomed)
        doomed->Free();
}

struct FreeDeleter {
    void operator()(TComponent* c) const { if (c) c->Free(); }
};
// A component freed at the end of a scope, as "create, try ... finally Free" is written.
template <class T> using Owned = std::unique_ptr<T, FreeDeleter>;

} // namespace core
