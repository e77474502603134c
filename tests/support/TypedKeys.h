#pragma once
// Characters typed as an X keyboard delivers them to Qt: the key named by the character (letters
// in upper case), Shift held where the US layout needs it, and the character as the event's text.
// Characters of no US key come on keys of their own (as xdotool maps them), with Shift for the
// upper-case accented letters. QTest sends Shift itself down and up around a shifted key.
#include <QString>
#include <QTest>
#include <QWidget>

#include <string>

namespace corvane::test {

// Printable ASCII, then the letters of cp1252 that Western European keyboards type, and the euro.
inline std::u32string everyTypedCharacter() {
    std::u32string s;
    for (char32_t c = 0x20; c < 0x7F; ++c) s += c;
    return s + U"àáâäçèéêëìíîïñòóôöùúûüýÿßÀÉÖÜ€";
}

struct XKey {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

inline XKey xKeyOf(char32_t c) {
    static const std::u32string shifted = U"~!@#$%^&*()_+{}|:\"<>?";
    if (c >= 'a' && c <= 'z') return {Qt::Key(Qt::Key_A + (c - 'a')), Qt::NoModifier};
    if (c >= 'A' && c <= 'Z') return {Qt::Key(c), Qt::ShiftModifier};
    if (c < 0x7F) return {Qt::Key(c), shifted.find(c) != std::u32string::npos ? Qt::ShiftModifier : Qt::NoModifier};
    // Qt names a Latin-1 letter's key by its capital; a letter that is its own capital needs Shift.
    const QString upper = QString::fromUcs4(&c, 1).toUpper();
    const char32_t u = upper.size() == 1 && upper[0].unicode() <= 0xFF ? upper[0].unicode() : c;
    const bool capital = u == c && c >= 0xC0 && c <= 0xDE && c != 0xD7;
    return {Qt::Key(u), capital ? Qt::ShiftModifier : Qt::NoModifier};
}

// Presses and releases the key of each character of `typed` on `w`.
inline void typeAsX(QWidget* w, const std::u32string& typed) {
    for (char32_t c : typed) {
        const XKey k = xKeyOf(c);
        const QString text = QString::fromUcs4(&c, 1);
        QTest::sendKeyEvent(QTest::Press, w, k.key, text, k.modifiers);
        QTest::sendKeyEvent(QTest::Release, w, k.key, text, k.modifiers);
    }
}

inline std::string utf8Of(const std::u32string& s) {
    return QString::fromUcs4(s.data(), qsizetype(s.size())).toStdString();
}

} // namespace corvane::test
