// The modality window's serial barcode reader: the station's port opened at every show, a light
// with its label on each sub-page that takes a code, and each code read put into the edit that the
// paying bank and the modality call for (the edit's own checks take it from there).
#include "payables/modality/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "platform/serial/ParametrosLeitor.h"

#include <algorithm>

using modalidade::TPagina;

namespace {

// The lights: the sub-page each sits on (bank, layout, kind of page), its label and its caption
// before the port first opens or closes.
struct TLuz {
    const char* Luz;
    int Banco;
    // QualquerLeiaute accepts whichever tab the bank has. Bank 237 keeps separate tabs for Cnab240
    // and OutroLeiaute, so its rows name the layout and each tab gets its own light.
    int Leiaute;
    TPagina Pagina;
    const char* Rotulo;
    const char* Legenda;
};
const char* const LeitorCodBar = "Leitor CodBar";
const TLuz Luzes[] = {
    {"ComLed1", 237, modalidade::OutroLeiaute, TPagina::Boleto, "lblCodBarBrd", "Leitor CodBar desativado"},
    {"ComLed2", 399, modalidade::QualquerLeiaute, TPagina::Boleto, "lblCodBarHSBC", LeitorCodBar},
    {"ComLed3", 1, modalidade::QualquerLeiaute, TPagina::Boleto, "lblCodBarBrasil", LeitorCodBar},
    {"ComLed4", 356, modalidade::QualquerLeiaute, TPagina::Boleto, "lblCodBarraReal", LeitorCodBar},
    {"ComLed5", 409, modalidade::QualquerLeiaute, TPagina::Boleto, "lblCodBarraUnb", LeitorCodBar},
    {"ComLed6", 745, modalidade::QualquerLeiaute, TPagina::Boleto, "lblCodBarraCtb", LeitorCodBar},
    {"ComLed7", 341, modalidade::QualquerLeiaute, TPagina::Boleto, "lblCodBarraItau", LeitorCodBar},
    {"ComLed8", 33, modalidade::QualquerLeiaute, TPagina::Boleto, "lblCodBarraSantander", LeitorCodBar},
    {"ComLed11", 33, modalidade::QualquerLeiaute, TPagina::Barras, "Label269", LeitorCodBar},
    {"ComLed9", 237, modalidade::Cnab240, TPagina::Boleto, "Label235", LeitorCodBar},
    {"ComLed10", 237, modalidade::Cnab240, TPagina::Barras, "Label263", LeitorCodBar},
    {"ComLedSicoob", 756, modalidade::QualquerLeiaute, TPagina::Boleto, "LblCodBarSicoob", LeitorCodBar},
    {"ComLedCtoSicoob", 756, modalidade::QualquerLeiaute, TPagina::Barras, "LblCodBarCtoSicoob", LeitorCodBar},
    {"ComLed12", 637, modalidade::QualquerLeiaute, TPagina::Boleto, "lblSofisaLeitorCodBarraDesativado", LeitorCodBar},
    {"ComLed13", 41, modalidade::QualquerLeiaute, TPagina::Boleto, "lblBanrisulLeitorCodBarraDesativado", LeitorCodBar},
    {"ComLed14", 422, modalidade::QualquerLeiaute, TPagina::Boleto, "lblSafraLeitorCodBarraDesativado", LeitorCodBar},
};

// The edit a code goes to, by paying bank: for collection documents (modality "11") and for any
// other modality. Bradesco's depends on its electronic payment layout.
struct TDestino {
    int Banco;
    // A row applies when its bank is the paying bank and this is QualquerLeiaute or the layout in
    // use.
    int Leiaute;
    const char* Arrecadacao;
    const char* Outra;
};
// The packet handler stops at the first row that fits, so a bank and layout must not fit two rows.
// Where both columns name the same edit, as for bank 341, the modality makes no difference.
const TDestino Destinos[] = {
    {1, modalidade::QualquerLeiaute, "edtCodBarBB", "edtCodBarBB"},
    {33, modalidade::QualquerLeiaute, "edtCodBarraSantanderCtaTriComCodigoBarra", "edtCodBarSantander"},
    {41, modalidade::QualquerLeiaute, "EdtCodBarraBanrisulCtaTriComCodigoBarra", "edtBanrisulCodBarraTT"},
    {237, modalidade::Cnab240, "edtCodBarraBradescoCtaTriComCodigoBarra", "edtCodBarBradesco"},
    {237, modalidade::OutroLeiaute, "ed_Codigo_Barra", "ed_Codigo_Barra"},
    {341, modalidade::QualquerLeiaute, "edtCodBarItau", "edtCodBarItau"},
    {356, modalidade::QualquerLeiaute, "edtCodBarReal", "edtCodBarReal"},
    {399, modalidade::QualquerLeiaute, "edtCodBarHSBC", "edtCodBarHSBC"},
    {409, modalidade::QualquerLeiaute, "edtCodBarUnb", "edtCodBarUnb"},
    {422, modalidade::QualquerLeiaute, "edtSafraCodBarraTT", "edtSafraCodBarraTT"},
    {637, modalidade::QualquerLeiaute, "EdtCodBarraSofisaCtaTriComCodigoBarra", "edtSofisaCodBarraTT"},
    {745, modalidade::QualquerLeiaute, "edtCodBarCtb", "edtCodBarCtb"},
    {756, modalidade::QualquerLeiaute, "EdtCodBarraSicoobCtaTriComCodigoBarra", "EdtCodBarraSicoob"},
};

const QString ErroLeitor = QStringLiteral(
    "Problemas ao abrir conexão com o leitor de CodBar!\rVerifique as suas configurações no cadastro de parâmetros ou no "
    "botão \"Leitor\" desta Tela!");

} // namespace

// Builds the query, the port, the packet and the lights, but opens nothing; ConfiguraLeitor does
// that. Abas, Boletos and Arrecadacoes must be filled before, because the lights are placed by
// what they hold.
void TF_Titulo_Pagar_Detalhe_Modalidade::CriaLeitor()
{
    B_Leitor->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe_Modalidade::B_LeitorClick);

    // Both filters are bound in ConfiguraLeitor just before each opening.
    Q_ParametroPerifericos = CriaQuery(this, QStringLiteral("Q_ParametroPerifericos"), QStringLiteral(R"(SELECT /*PRG #6018 */ *
  FROM norix_pcp.parametro_balanca
 WHERE codigo_empresa = :codigo_empresa
   AND estacao = :ESTACAO)"));

    // The design settings, in use until the station's parameters change them.
    ComPortLeitor = CriaComponente<serial::TComPort>(this, nullptr, QStringLiteral("ComPortLeitor"));
    ComPortLeitor->SetPort(QStringLiteral("COM2"));
    ComPortLeitor->SetBaudRate(9600);
    ComPortLeitor->SetDataBits(8);
    ComPortLeitor->SetParity(serial::prNone);
    ComPortLeitor->SetStopBits(serial::sbOneStopBit);
    ComPortLeitor->SetFlowControl(serial::fcHardware);
    ComDataPacketLeitor = CriaComponente<serial::TComDataPacket>(this, nullptr, QStringLiteral("ComDataPacketLeitor"));
    ComDataPacketLeitor->SetComPort(ComPortLeitor);
    // The packet reaches OnPacket without its start and stop strings, so the line end set in
    // ConfiguraLeitor is not part of the code.
    ComDataPacketLeitor->SetIncludeStrings(false);
    ComDataPacketLeitor->OnPacket = [this](core::TObject* s, const QString& str) { ComDataPacketLeitorPacket(s, str); };

    for (const TLuz& l : Luzes) {
        ui::TTabSheet* pagina = nullptr;
        // The search does not stop at a match, so if two tabs fitted a row the last one would win.
        for (const modalidade::TAbaBanco& aba : Abas)
            if (aba.Banco == l.Banco && (l.Leiaute == modalidade::QualquerLeiaute || aba.Leiaute == l.Leiaute))
                pagina = aba.Sub.value(l.Pagina);
        // A bank or layout without this sub-page simply gets no light.
        if (!pagina)
            continue;
        // Beside the page's layout choice, clear of the code edit below it.
        const ui::TControl* grupo = nullptr;
        for (const modalidade::TEntradaBoleto& e : Boletos)
            if (e.Pagina == pagina)
                grupo = e.TipoLeiaute;
        for (const modalidade::TEntradaArrecadacao& e : Arrecadacoes)
            if (e.Pagina == pagina)
                grupo = e.TipoLeiaute;
        // A layout group with Left 8 and Width 150 puts the light at 8 + 150 + 22 = 180 and its
        // label at 200. A page found in neither list has no group and uses the fixed position 330,
        // 62.
        const int esquerda = grupo ? grupo->Left() + grupo->Width() + 22 : 330;
        const int topo = grupo ? grupo->Top() + 14 : 62;
        auto* luz = CriaComponente<serial::TComLed>(this, pagina, QString::fromUtf8(l.Luz));
        luz->SetKind(serial::lkGreenLight);
        luz->SetBounds(esquerda, topo, 16, 16);
        ui::TLabel* rotulo = CriaLabel(this, pagina, QString::fromUtf8(l.Rotulo), QString::fromUtf8(l.Legenda), esquerda + 20,
                                       topo + 1);
        // The label's pointer is copied into the handler, since the local variable is gone by the
        // time the light changes.
        luz->OnChange = [rotulo](core::TObject*, bool ligado) {
            rotulo->SetCaption(ligado ? QStringLiteral("Leitor CodBar ativado") : QStringLiteral("Leitor CodBar desativado"));
        };
        // Linked to the port last, so a change raised from here on already finds the caption
        // handler in place.
        luz->SetComPort(ComPortLeitor);
    }
}

// Closes the port, reads the station's row, applies it and opens the port again, in that order. A
// station without a row leaves with the port closed and no message.
void TF_Titulo_Pagar_Detalhe_Modalidade::ConfiguraLeitor()
{
    try {
        // The port may still be open from the previous show or from the setup dialog, and must be
        // released before other settings are applied.
        if (ComPortLeitor->Connected())
            ComPortLeitor->Close();
        Q_ParametroPerifericos->Close();
        const QVariant empresa = U_NORIX::EmpresaAtual();
        Q_ParametroPerifericos->ParamByName(QStringLiteral("codigo_empresa"))->SetAsInteger(empresa.toInt());
        // The station is looked up by the client computer's name in upper case, so estacao has to
        // be stored that way to match.
        Q_ParametroPerifericos->ParamByName(QStringLiteral("ESTACAO"))->SetAsString(U_NORIX::NomeComputadorCliente().toUpper());
        Q_ParametroPerifericos->Open();
        if (Q_ParametroPerifericos->IsEmpty())
            return;   // a station without a reader
        const auto campo = [this](const char* nome) { return Q_ParametroPerifericos->FieldByName(QLatin1String(nome)); };
        // The values go by position: port, bits per second, data bits, stop bits, parity, flow
        // control. Exchanging two of them would set up the port wrongly.
        serial::AplicaParametrosLeitor(*ComPortLeitor, {campo("porta_leitor")->Value(), campo("bits_segundos_leitor")->Value(),
                                                        campo("bits_dados_leitor")->Value(), campo("Bits_Parada_leitor")->Value(),
                                                        campo("Paridade_leitor")->Value(), campo("Controle_Fluxo_leitor")->Value()});
        ComDataPacketLeitor->SetStartString(QString());
        // CR LF closes a packet, so the reader must end each code with both characters for
        // OnPacket to be called.
        ComDataPacketLeitor->SetStopString(QStringLiteral("\r\n"));
        // A failure here, or in the query and settings above, ends in the same catch and the same
        // message.
        ComPortLeitor->Open();
    } catch (const std::exception&) {
        // The window goes on without the reader.
        ui::MessageDlg(ErroLeitor, ui::mtError, {ui::mbOK});
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::ComDataPacketLeitorPacket(core::TObject* Sender, const QString& Str)
{
    if (!MainTable)
        return;
    const int banco = Banco();
    const bool arrecadacao = Codigo() == QLatin1String("11");
    // Any text other than "CNAB 240", an empty one included, counts as OutroLeiaute.
    const int leiaute = leiaute_pagfor == QLatin1String("CNAB 240") ? modalidade::Cnab240 : modalidade::OutroLeiaute;
    // With bank 237, layout "CNAB 240" and modality "11" the code goes to
    // edtCodBarraBradescoCtaTriComCodigoBarra; with modality "30" to edtCodBarBradesco. With
    // another layout that row is skipped and the next one gives ed_Codigo_Barra.
    for (const TDestino& d : Destinos) {
        if (d.Banco != banco || (d.Leiaute != modalidade::QualquerLeiaute && d.Leiaute != leiaute))
            continue;
        if (auto* edit = Find<ui::TCustomEdit>(QString::fromUtf8(arrecadacao ? d.Arrecadacao : d.Outra)))
            edit->SetText(Str.trimmed());
        // Returns even when the edit was not found, so the message below is kept for a bank that
        // has no row.
        return;
    }
    ui::MessageDlg(QStringLiteral("Atenção!\rInforme o Banco da Modalidade para Ler o Codbar!"), ui::mtError, {ui::mbOK});
}

void TF_Titulo_Pagar_Detalhe_Modalidade::B_LeitorClick(core::TObject* Sender)
{
    // What the user sets here lasts until the next show applies the station's parameters again.
    try {
        if (ComPortLeitor->Connected())
            ComPortLeitor->Close();
        // The port is closed before the dialog so that new settings can be taken.
        ComPortLeitor->ShowSetupDialog();
        // Runs however the dialog was left, so a port closed above is opened again; one that is
        // already open is not opened twice.
        if (!ComPortLeitor->Connected())
            ComPortLeitor->Open();
    } catch (const std::exception&) {
        // The lights show whether the port ended up open.
    }
}
