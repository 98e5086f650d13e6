// The building blocks of a UI global state object. Each global lists its members once, as
//   P(type, name, initial)                      a property (equal writes notify nobody)
//   C(result, name, (parameters), (arguments))  a callback with at most one installed handler
//   F(result, name, (parameters), (arguments))  a pure callback that bindings read: it also takes
//                                               the global's revision as a last, ignored argument
// and the list expands into the Qt property, its notify signal, the invokable callback and the
// handler's installer. moc expands these macros, so QML sees ordinary typed members.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <utility>

namespace morvane::desktop::ui {

class SharedGlobals;

// What every global shares: the revision that bindings on a callback pass as an ignored
// argument (so they re-evaluate when a handler is installed) and the weak link back to the
// record of the window it serves. UI thread only.
class GlobalBase : public QObject {
    Q_OBJECT
    Q_PROPERTY(int revision READ revision NOTIFY revision_changed)

public:
    using QObject::QObject;

    int revision() const { return revision_; }
    Q_SIGNAL void revision_changed();

    std::shared_ptr<SharedGlobals> globals() const { return globals_.lock(); }
    // Stores the link only once; later calls keep the first record.
    void attach(const std::shared_ptr<SharedGlobals>& globals) {
        if (globals_.expired()) {
            globals_ = globals;
        }
    }

protected:
    void handler_installed() {
        ++revision_;
        emit revision_changed();
    }

private:
    int revision_ = 0;
    std::weak_ptr<SharedGlobals> globals_;
};

}  // namespace morvane::desktop::ui

#define MORVANE_GLOBAL_PROPERTY(Type, name, initial)                         \
    Q_PROPERTY(Type name READ name WRITE write_##name NOTIFY name##_changed) \
public:                                                                      \
    Type name() const { return m_##name; }                                   \
    void write_##name(const Type& value) {                                   \
        if (m_##name == value) return;                                       \
        m_##name = value;                                                    \
        emit name##_changed();                                               \
    }                                                                        \
    Q_SIGNAL void name##_changed();                                          \
                                                                             \
private:                                                                     \
    Type m_##name = initial;

// The installed handler of a callback and its installer, shared by both kinds of callback.
#define MORVANE_GLOBAL_HANDLER(Result, name, Params)                          \
public:                                                                       \
    void on_##name(std::function<Result Params> handler) {                    \
        m_##name = std::move(handler);                                        \
        handler_installed();                                                  \
    }                                                                         \
    bool has_##name##_handler() const { return static_cast<bool>(m_##name); } \
                                                                              \
private:                                                                      \
    std::function<Result Params> m_##name;

#define MORVANE_GLOBAL_CALLBACK(Result, name, Params, Args)                        \
public:                                                                            \
    Q_INVOKABLE Result name Params { return m_##name ? m_##name Args : Result(); } \
    MORVANE_GLOBAL_HANDLER(Result, name, Params)

#define MORVANE_WITH_REVISION(...) (__VA_ARGS__, int revision = 0)

#define MORVANE_GLOBAL_PURE_CALLBACK(Result, name, Params, Args) \
public:                                                          \
    Q_INVOKABLE Result name MORVANE_WITH_REVISION Params {       \
        (void)revision;                                          \
        return m_##name ? m_##name Args : Result();              \
    }                                                            \
    MORVANE_GLOBAL_HANDLER(Result, name, Params)

// The class of one global from its member list.
#define MORVANE_GLOBAL_MEMBERS(LIST) \
    LIST(MORVANE_GLOBAL_PROPERTY, MORVANE_GLOBAL_CALLBACK, MORVANE_GLOBAL_PURE_CALLBACK)
