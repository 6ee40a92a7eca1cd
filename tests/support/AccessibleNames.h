#pragma once

// What a screen reader or an outside driver finds of a window through the accessibility interface, in
// process and without a session bus: every control a user can work must carry a name, and a control with a
// label carries the label's text.

#include <QAccessible>
#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace AccessibleNames {

inline QString Describe(QAccessibleInterface* iface)
{
    const QObject* object = iface->object();
    return QString::number(int(iface->role()), 16) + u' ' +
           (object ? object->objectName() + u'/' + QString::fromLatin1(object->metaObject()->className())
                   : QStringLiteral("(no object)"));
}

inline void Walk(QAccessibleInterface* iface, QStringList& problems, int depth = 0)
{
    if (!iface || depth > 40 || iface->state().invisible)
        return;
    switch (iface->role()) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::ComboBox:
    case QAccessible::Table:
    case QAccessible::MenuItem:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Slider:
        if (iface->text(QAccessible::Name).trimmed().isEmpty())
            problems << QStringLiteral("no name: ") + Describe(iface);
        break;
    default:
        break;
    }
    // The cells of a table are named by their texts.
    if (iface->role() == QAccessible::Table)
        return;
    for (int i = 0; i < iface->childCount(); ++i)
        Walk(iface->child(i), problems, depth + 1);
}

// The controls of a window that a user can work but an outside driver could not find by name, and the
// labelled controls whose name is not their label's text. Empty when all is well.
inline QStringList Problems(QWidget* window)
{
    QStringList problems;
    Walk(QAccessible::queryAccessibleInterface(window), problems);
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        QWidget* buddy = label->buddy();
        if (!buddy || !buddy->isVisibleTo(window))
            continue;
        QString text = label->text();
        text.remove(QLatin1Char('&'));
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(buddy);
        const QString name = control->text(QAccessible::Name);
        // A drop-down list is named by its current text on this desktop; its label reaches it as the
        // "labelled by" relation, which is how a screen reader finds it.
        bool labelled = false;
        if (control->role() == QAccessible::ComboBox) {
            for (const auto& [other, relation] : control->relations(QAccessible::Label))
                labelled = labelled || other->object() == label;
        }
        if (name != text && !labelled)
            problems << QStringLiteral("label \"") + text + QStringLiteral("\" names its control \"") + name +
                            QStringLiteral("\": ") + buddy->objectName();
    }
    return problems;
}

} // namespace AccessibleNames
