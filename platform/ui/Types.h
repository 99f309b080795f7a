#pragma once
// The window library's small types: modal results, message kinds and buttons, keys and shortcuts,
// alignment, cursors. Values follow the platform's, so results of message boxes and modal windows
// compare as the system's code expects (mrOk = IDOK, mrYes = IDYES ...).
#include <QString>
#include <functional>
#include <initializer_list>

#include "core/TComponent.h"

namespace ui {

using core::TComponent;
using core::TObject;

using TModalResult = int;
enum : TModalResult {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
    mrClose = 8, mrHelp = 9, mrTryAgain = 10, mrContinue = 11, mrAll = 12, mrNoToAll = 13,
    mrYesToAll = 14
};
// Answers of Application->MessageBox.
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };
enum : unsigned {
    MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5, MB_ICONERROR = 0x10, MB_ICONHAND = 0x10, MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40, MB_ICONASTERISK = 0x40, MB_DEFBUTTON1 = 0x0, MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200, MB_APPLMODAL = 0x0, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000
};

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll,
                  mbYesToAll, mbHelp, mbClose };
// A set of buttons, written as {mbYes, mbNo} or with the platform's named sets.
class TMsgDlgButtons {
public:
    TMsgDlgButtons() = default;
    TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) { for (auto b : buttons) bits_ |= 1u << b; }
    bool Contains(TMsgDlgBtn b) const { return bits_ & (1u << b); }
    bool operator==(const TMsgDlgButtons&) const = default;
    unsigned bits() const { return bits_; }
private:
    unsigned bits_ = 0;
};
inline const TMsgDlgButtons mbYesNo{mbYes, mbNo};
inline const TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline const TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline const TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
inline const TMsgDlgButtons mbAbortIgnore{mbAbort, mbIgnore};
TModalResult ModalResultOf(TMsgDlgBtn b);
QString ButtonCaption(TMsgDlgBtn b);   // "&Sim", "&Não", "OK", "Cancelar" ...

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = int;
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
                 poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = int;
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

using TCursor = int;
enum : TCursor { crDefault = 0, crArrow = -2, crIBeam = -4, crHourGlass = -11, crSQLWait = -17,
                 crHandPoint = -21, crNo = -12 };

// Keys as the platform's virtual-key codes, so handlers compare with 13, 27, 114 ...
enum : int {
    VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18,
    VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36,
    VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46,
    VK_F1 = 112, VK_F2, VK_F3, VK_F4, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9, VK_F10, VK_F11, VK_F12
};
enum TShiftFlag { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = int;

// Shortcuts as the platform encodes them: the key code plus modifier bits.
using TShortCut = int;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0;
TShortCut ShortCut(int key, TShiftState shift);
TShortCut TextToShortCut(const QString& text);   // "Ctrl+S", "Alt+Enter", "Ins", "F3"; 0 when unknown
QString ShortCutToText(TShortCut shortCut);
int VirtualKeyFromQt(int qtKey);                   // 0 for keys with no virtual-key code
int QtKeyFromVirtualKey(int vk);
TShiftState ShiftFromQt(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers QtModifiersFromShift(TShiftState shift);

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TKeyEvent = std::function<void(TObject* Sender, int& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, QChar& Key)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

// Binds a member function of a component as an event handler, keeping virtual dispatch, so that
// "B_Sair->OnClick = Method(this, &TF_Single_Form::B_SairClick)" reaches a descendant's override.
template <class C, class R, class... A> std::function<R(A...)> Method(C* self, R (C::*member)(A...))
{
    return [self, member](A... args) -> R { return (self->*member)(std::forward<A>(args)...); };
}

} // namespace ui
