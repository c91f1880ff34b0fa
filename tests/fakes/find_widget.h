#pragma once

#include <QApplication>
#include <QWidget>

namespace vekta::test {

// The one top-level widget of type T with the object name `name`, as the
// window system would find it; null when there is none.
template <typename T> T* findTopLevel(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(w); found && found->objectName() == name)
            return found;
    return nullptr;
}

} // namespace vekta::test
