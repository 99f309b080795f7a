/*
 * Translates between the platform's codes and Qt's: dialog buttons to results and captions, keys
 * and modifiers in both directions, and shortcuts between text and an int with the key code in its
 * low byte and modifier bits above it. The functions keep no state of their own. The two name
 * helpers share one key table, so a name added there is both written and read. A lookup that finds
 * nothing yields an empty string, 0 or mrNone, except that QtKeyFromVirtualKey hands the code back
 * unchanged.
 */
#include "platform/ui/Types.h"

#include <QHash>

namespace ui {

// The two enums are numbered differently (mbYes is 0, mrYes is 6), so a cast cannot replace the
// switch. A value outside the enum gives mrNone.
TModalResult ModalResultOf(TMsgDlgBtn b)
{
    switch (b) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbHelp: return mrHelp;
    case mbClose: return mrClose;
    }
    return mrNone;
}

// The '&' marks the accelerator letter that follows it. A value outside the enum gives a null
// string.
QString ButtonCaption(TMsgDlgBtn b)
{
    switch (b) {
    case mbYes: return QStringLiteral("&Sim");
    case mbNo: return QStringLiteral("&Não");
    case mbOK: return QStringLiteral("OK");
    case mbCancel: return QStringLiteral("Cancelar");
    case mbAbort: return QStringLiteral("&Abortar");
    case mbRetry: return QStringLiteral("&Repetir");
    case mbIgnore: return QStringLiteral("&Ignorar");
    case mbAll: return QStringLiteral("&Todos");
    case mbNoToAll: return QStringLiteral("N&ão para Todos");
    case mbYesToAll: return QStringLiteral("Sim para &Todos");
    case mbHelp: return QStringLiteral("Aj&uda");
    case mbClose: return QStringLiteral("&Fechar");
    }
    return {};
}

// Only the low byte of key is kept, so a larger code cannot spill into the modifier bits. The ss
// flags (1, 2, 4) have other values than the sc bits and are translated one by one: 'S' with
// ssCtrl gives 0x53 | 0x4000 = 0x4053.
TShortCut ShortCut(int key, TShiftState shift)
{
    TShortCut s = key & 0xFF;
    if (shift & ssShift) s |= scShift;
    if (shift & ssCtrl) s |= scCtrl;
    if (shift & ssAlt) s |= scAlt;
    return s;
}

namespace {

struct KeyName { int vk; const char* name; };
// The names the platform writes in shortcut texts.
const KeyName keyNames[] = {
    {VK_BACK, "BkSp"}, {VK_TAB, "Tab"}, {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},
    {VK_SPACE, "Space"}, {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}, {VK_END, "End"},
    {VK_HOME, "Home"}, {VK_LEFT, "Left"}, {VK_UP, "Up"}, {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"}, {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},
};

// Function keys are computed rather than listed: 114 - 112 + 1 gives "F3". An empty result means
// the key has no name, which ShortCutToText takes as no shortcut.
QString keyName(int vk)
{
    for (const auto& k : keyNames)
        if (k.vk == vk)
            return QLatin1String(k.name);
    if (vk >= VK_F1 && vk <= VK_F12)
        return QStringLiteral("F%1").arg(vk - VK_F1 + 1);
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return QString(QChar(vk));
    return {};
}

// Accepts more than keyName writes: case is ignored and long forms such as "Delete" work beside
// "Del". 0 means the name is unknown.
int keyFromName(const QString& name)
{
    for (const auto& k : keyNames)
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
            return k.vk;
    if (name.compare(QLatin1String("Return"), Qt::CaseInsensitive) == 0) return VK_RETURN;
    if (name.compare(QLatin1String("Insert"), Qt::CaseInsensitive) == 0) return VK_INSERT;
    if (name.compare(QLatin1String("Delete"), Qt::CaseInsensitive) == 0) return VK_DELETE;
    if (name.compare(QLatin1String("Escape"), Qt::CaseInsensitive) == 0) return VK_ESCAPE;
    // At least two characters are needed, so a plain "F" falls through to the letter below. "F3"
    // gives 112 + 3 - 1 = 114, while "F13" fails the range test and ends as 0.
    if (name.size() >= 2 && name[0].toUpper() == QLatin1Char('F')) {
        bool ok = false;
        int n = name.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 12)
            return VK_F1 + n - 1;
    }
    // The limit of 128 keeps out accented letters, whose Unicode values are not key codes. Upper
    // case is needed because letter keys carry the codes of the capitals.
    if (name.size() == 1 && name[0].isLetterOrNumber() && name[0].unicode() < 128)
        return name[0].toUpper().unicode();
    return 0;
}

} // namespace

// Strips modifiers from the front, in whatever order they come, and looks up what remains:
// "Ctrl+S" leaves "S" and gives 0x4053. An unknown modifier or key makes the whole result 0, so
// modifier bits are not returned without a key.
TShortCut TextToShortCut(const QString& text)
{
    QString rest = text.trimmed();
    TShortCut mods = 0;
    for (;;) {
        // Starting at index 1 means a leading '+' is not taken as a separator, so mod has at least
        // one character.
        int plus = rest.indexOf(QLatin1Char('+'), 1);
        if (plus < 0)
            break;
        QString mod = rest.left(plus);
        if (mod.compare(QLatin1String("Ctrl"), Qt::CaseInsensitive) == 0) mods |= scCtrl;
        else if (mod.compare(QLatin1String("Shift"), Qt::CaseInsensitive) == 0) mods |= scShift;
        else if (mod.compare(QLatin1String("Alt"), Qt::CaseInsensitive) == 0) mods |= scAlt;
        else return 0;
        rest = rest.mid(plus + 1);
    }
    int vk = keyFromName(rest);
    return vk ? (vk | mods) : 0;
}

// The modifiers come out in a fixed order, so 0x6053 reads "Shift+Ctrl+S", and TextToShortCut
// turns that back into 0x6053.
QString ShortCutToText(TShortCut s)
{
    QString name = keyName(s & 0xFF);
    if (name.isEmpty())
        return {};
    QString text;
    if (s & scShift) text += QLatin1String("Shift+");
    if (s & scCtrl) text += QLatin1String("Ctrl+");
    if (s & scAlt) text += QLatin1String("Alt+");
    return text + name;
}

int VirtualKeyFromQt(int k)
{
    switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    // Qt reports Shift+Tab as Key_Backtab. Handlers get VK_TAB for both and tell them apart by the
    // shift state.
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default: break;
    }
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12)
        return VK_F1 + (k - Qt::Key_F1);
    if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z))
        return k;   // Qt's codes for digits and letters are their ASCII codes, as the platform's
    return 0;
}

// Not a full inverse of VirtualKeyFromQt: VK_RETURN gives Key_Return even if the keypad's
// Key_Enter was pressed.
int QtKeyFromVirtualKey(int vk)
{
    switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    default: break;
    }
    if (vk >= VK_F1 && vk <= VK_F12)
        return Qt::Key_F1 + (vk - VK_F1);
    // Digits and letters need no translation, since both sides use their ASCII codes.
    return vk;
}

// Other Qt modifiers, such as Meta or the keypad flag, are dropped. Ctrl with Shift gives 4 | 1 =
// 5.
TShiftState ShiftFromQt(Qt::KeyboardModifiers m)
{
    TShiftState s = 0;
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    if (m & Qt::AltModifier) s |= ssAlt;
    return s;
}

Qt::KeyboardModifiers QtModifiersFromShift(TShiftState s)
{
    Qt::KeyboardModifiers m;
    if (s & ssShift) m |= Qt::ShiftModifier;
    if (s & ssCtrl) m |= Qt::ControlModifier;
    if (s & ssAlt) m |= Qt::AltModifier;
    return m;
}

} // namespace ui
