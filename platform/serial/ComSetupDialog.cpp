// The port's own settings dialog: the device, speed, data bits, stop bits, parity and flow
// control, each a list; OK applies them to the port.
#include <QSerialPortInfo>

#include "core/TComponent.h"
#include "platform/serial/ComPort.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TForm.h"

namespace serial {

namespace {

// Shows a port's settings in six lists and writes the choices back. The constructor builds and
// fills the controls, Mostra selects the port's present values, and Aplica sends the choices to
// the port once the dialog was accepted. For data bits, stop bits, parity and flow control the
// position in the list stands for the value, so the order of their items is part of the logic.
class TComSetupForm : public ui::TForm {
    NORIX_CLASS(TComSetupForm, ui::TForm)
public:
    explicit TComSetupForm(core::TComponent* owner) : ui::TForm(owner)
    {
        SetName(QStringLiteral("ComSetupForm"));
        SetCaption(QStringLiteral("Configuração da Porta Serial"));
        SetBorderStyle(ui::bsDialog);
        SetPosition(ui::poScreenCenter);
        SetClientWidth(300);
        SetClientHeight(236);
        int top = 10;
        // Adds one label and list at the running top, then moves it down 30 pixels, so the order
        // of the calls below is the order on screen: rows start at 10, 40, 70, 100, 130 and 160,
        // clear of the buttons at 196.
        const auto lista = [&](const QString& name, const QString& caption, bool typed) {
            auto* label = new ui::TLabel(this);
            label->SetName(QStringLiteral("Lb") + name);
            label->SetParent(this);
            label->SetCaption(caption);
            label->SetBounds(10, top + 3, 120, 17);
            auto* combo = new ui::TComboBox(this);
            combo->SetName(name);
            combo->SetParent(this);
            combo->SetStyle(typed ? ui::csDropDown : ui::csDropDownList);
            combo->SetBounds(136, top, 154, 21);
            top += 30;
            return combo;
        };
        CbPorta = lista(QStringLiteral("CbPorta"), QStringLiteral("Porta"), true);
        CbVelocidade = lista(QStringLiteral("CbVelocidade"), QStringLiteral("Bits por segundo"), false);
        CbBitsDados = lista(QStringLiteral("CbBitsDados"), QStringLiteral("Bits de dados"), false);
        CbBitsParada = lista(QStringLiteral("CbBitsParada"), QStringLiteral("Bits de parada"), false);
        CbParidade = lista(QStringLiteral("CbParidade"), QStringLiteral("Paridade"), false);
        CbFluxo = lista(QStringLiteral("CbFluxo"), QStringLiteral("Controle de fluxo"), false);
        for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
            CbPorta->Items()->Add(info.systemLocation());
        for (int rate : TComPort::BaudRates())
            CbVelocidade->Items()->Add(QString::number(rate));
        // Mostra selects DataBits() - 5 and Aplica adds the 5 back, so 8 data bits is index 3.
        CbBitsDados->Items()->Assign({QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")});
        // The index is cast straight to TStopBits, so the items must keep the order of that
        // enumeration. Parity and flow control below depend on TParityBits and TFlowControl in the
        // same way.
        CbBitsParada->Items()->Assign({QStringLiteral("1"), QStringLiteral("1,5"), QStringLiteral("2")});
        CbParidade->Items()->Assign({QStringLiteral("Nenhum"), QStringLiteral("Ímpar"), QStringLiteral("Par"),
                                     QStringLiteral("Marca"), QStringLiteral("Espaço")});
        CbFluxo->Items()->Assign({QStringLiteral("Hardware"), QStringLiteral("Software"), QStringLiteral("Nenhum")});
        BtnOk = botao(QStringLiteral("BtnOk"), QStringLiteral("OK"), 130, ui::mrOk);
        BtnOk->SetDefault(true);
        BtnCancelar = botao(QStringLiteral("BtnCancelar"), QStringLiteral("Cancelar"), 214, ui::mrCancel);
        BtnCancelar->SetCancel(true);
    }

    void Mostra(const TComPort& port)
    {
        CbPorta->SetText(port.Port());
        CbVelocidade->SetItemIndex(CbVelocidade->Items()->IndexOf(QString::number(port.BaudRate())));
        CbBitsDados->SetItemIndex(port.DataBits() - 5);
        CbBitsParada->SetItemIndex(port.StopBits());
        CbParidade->SetItemIndex(port.Parity());
        CbFluxo->SetItemIndex(port.FlowControl());
    }

    void Aplica(TComPort& port) const
    {
        // A blank name keeps the port's present device; surrounding spaces are dropped.
        if (!CbPorta->Text().trimmed().isEmpty())
            port.SetPort(CbPorta->Text().trimmed());
        // A list with nothing selected has a negative index and leaves its setting as it was. The
        // rate is read from the item's text, "9600" giving 9600, because its position says nothing
        // about the speed.
        if (CbVelocidade->ItemIndex() >= 0)
            port.SetBaudRate(CbVelocidade->Items()->Strings(CbVelocidade->ItemIndex()).toInt());
        if (CbBitsDados->ItemIndex() >= 0)
            port.SetDataBits(CbBitsDados->ItemIndex() + 5);
        if (CbBitsParada->ItemIndex() >= 0)
            port.SetStopBits(TStopBits(CbBitsParada->ItemIndex()));
        if (CbParidade->ItemIndex() >= 0)
            port.SetParity(TParityBits(CbParidade->ItemIndex()));
        if (CbFluxo->ItemIndex() >= 0)
            port.SetFlowControl(TFlowControl(CbFluxo->ItemIndex()));
    }

    ui::TComboBox* CbPorta;
    ui::TComboBox* CbVelocidade;
    ui::TComboBox* CbBitsDados;
    ui::TComboBox* CbBitsParada;
    ui::TComboBox* CbParidade;
    ui::TComboBox* CbFluxo;
    ui::TButton* BtnOk;
    ui::TButton* BtnCancelar;

private:
    // The modal result given here is what ShowModal is compared with in ShowSetupDialog. With a
    // width of 76, lefts of 130 and 214 leave a gap of 8 and end at 290, in line with the lists.
    ui::TButton* botao(const QString& name, const QString& caption, int left, ui::TModalResult result)
    {
        auto* b = new ui::TButton(this);
        b->SetName(name);
        b->SetParent(this);
        b->SetCaption(caption);
        b->SetBounds(left, 196, 76, 25);
        b->SetModalResult(result);
        return b;
    }
};

} // namespace

bool TComPort::ShowSetupDialog()
{
    core::Owned<TComSetupForm> form(core::Create<TComSetupForm>(nullptr));
    form->Mostra(*this);
    // Any result but mrOk returns before Aplica runs, so a cancelled dialog leaves the port
    // untouched and the caller gets false.
    if (form->ShowModal() != ui::mrOk)
        return false;
    form->Aplica(*this);
    return true;
}

} // namespace serial
