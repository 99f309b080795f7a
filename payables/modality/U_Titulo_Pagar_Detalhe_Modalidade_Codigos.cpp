// The boleto and collection codes of the modality window: entered on their sub-pages, checked,
// cut into the record by the boleto type's field layout, and the field grid that shows the cut.
// The code formats themselves are globals/RotinasCodigoBarra's.
#include "payables/modality/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "globals/RotinasCodigoBarra.h"
#include "globals/RotinasDigitos.h"
#include "globals/U_NORIX.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "core/TDateTime.h"

using modalidade::TEntradaArrecadacao;
using modalidade::TEntradaBoleto;

namespace {

// Never returns: core::Abort leaves by exception, so callers put no return after a refusal and may
// assume in the next statement that the check passed. The message is shown before the focus moves,
// and a null foco leaves the focus where it is.
[[noreturn]] void RecusaCodigo(const QString& mensagem, ui::TWinControl* foco, ui::TMsgDlgType tipo = ui::mtError)
{
    ui::MessageDlg(mensagem, tipo, {ui::mbOK});
    if (foco && foco->CanFocus())
        foco->SetFocus();
    core::Abort();
}

} // namespace

// Finds the boleto page that serves the current bank and remittance layout. An entry marked
// QualquerLeiaute fits both layouts. For the rest, being a Cnab240 entry must agree with
// leiaute_pagfor being "CNAB 240", so a bank with two pages gets the right one. The first match
// wins, and a bank with no matching page gives nullptr, which callers must test.
TEntradaBoleto* TF_Titulo_Pagar_Detalhe_Modalidade::EntradaBoleto()
{
    const int banco = Banco();
    const bool cnab240 = leiaute_pagfor == QLatin1String("CNAB 240");
    for (TEntradaBoleto& e : Boletos)
        if (e.Banco == banco
            && (e.Leiaute == modalidade::QualquerLeiaute || (e.Leiaute == modalidade::Cnab240) == cnab240))
            return &e;
    return nullptr;
}

// True only when the current payment form is among those whose code digits the bank's page
// verifies. TomaCodigoBoleto relies on this to leave the other forms alone.
bool TF_Titulo_Pagar_Detalhe_Modalidade::ModalidadeDeBoleto()
{
    const TEntradaBoleto* e = EntradaBoleto();
    return e && e->Verificadas.contains(Codigo());
}

// Chosen by bank alone, since the layout plays no part for collection documents. The result is
// nullptr when the bank has no such page.
TEntradaArrecadacao* TF_Titulo_Pagar_Detalhe_Modalidade::EntradaArrecadacao()
{
    const int banco = Banco();
    for (TEntradaArrecadacao& e : Arrecadacoes)
        if (e.Banco == banco)
            return &e;
    return nullptr;
}

// The handlers keep pointers to the elements of Boletos and Arrecadacoes. Both lists must
// therefore be filled before this runs and must not grow or be reordered afterwards, or the
// pointers would dangle.
void TF_Titulo_Pagar_Detalhe_Modalidade::LigaEntradas()
{
    for (TEntradaBoleto& e : Boletos) {
        TEntradaBoleto* p = &e;
        e.Codigo->OnExit = [this, p](core::TObject*) { CodigoBoletoExit(*p); };
        e.Codigo->OnKeyDown = [this, p](core::TObject*, int& key, ui::TShiftState) { CodigoBoletoKeyDown(*p, key); };
        e.Limpa->OnClick = [p](core::TObject*) {
            p->Codigo->Clear();
            if (p->Codigo->CanFocus())
                p->Codigo->SetFocus();
        };
        e.TipoLeiaute->OnClick = [this, p](core::TObject*) {
            // The index is -1 while no kind is chosen, and the label then keeps its caption.
            // Elsewhere in this unit index 1 means the typed line and the other values mean the
            // bar code.
            const int i = p->TipoLeiaute->ItemIndex();
            if (i >= 0)
                p->Rotulo->SetCaption(p->TipoLeiaute->Items()->Strings(i));
            // On this one page a change of kind goes through the payee-bank handling again,
            // provided the bank is filled in. The other pages only redraw the field grid, because
            // the layout rows depend on the kind.
            if (p->Banco == 237 && p->Leiaute == modalidade::OutroLeiaute && !Campo("CODIGO_BANCO_FORNECEDOR")->IsNull())
                BancoBoletoExit(*p);
            else
                MostraCamposCodBarra();
        };
        e.BancoFornecedor->OnExit = [this, p](core::TObject*) { BancoBoletoExit(*p); };
        e.TipoCodBar->OnExit = [this, p](core::TObject*) { TipoCodBarExit(*p); };
        e.TipoCodBar->OnKeyDown = ui::ClickOnF3(e.BuscaTipo, true);
        e.BuscaTipo->OnClick = [this, p](core::TObject*) {
            // The bank's own types only: without a bank there is nothing to list.
            if (Campo("CODIGO_BANCO_FORNECEDOR")->AsString().isEmpty()) {
                ui::Application->MessageBox(QStringLiteral("Informe o banco do fornecedor/pagamento para continuar!"),
                                            QStringLiteral(".:: Advertência ::."), ui::MB_OK | ui::MB_ICONWARNING);
                if (p->BancoFornecedor->CanFocus())
                    p->BancoFornecedor->SetFocus();
                return;
            }
            if (p->TipoCodBar->CanFocus())
                p->TipoCodBar->SetFocus();
            const double banco = Campo("CODIGO_BANCO_FORNECEDOR")->AsFloat();
            const QVariant tipo = PesquisaGlobal(QStringLiteral(R"(SELECT /*PRG #6018*/ DESCRICAO "Descrição", ID_TIPO_CODBAR "Código"
  FROM NORIX_FIN.TIPO_CODBAR
 WHERE CODIGO_BANCO = :banco AND UPPER(DESCRICAO) LIKE :wordsearch)"),
                                                 2, true, [banco](db::TQuery& q) { q.ParamByName(QStringLiteral("banco"))->SetAsFloat(banco); });
            // A search that brings nothing back, or a record that is not being edited, leaves the
            // boleto type untouched.
            if (!tipo.isValid() || tipo.isNull() || !Editando())
                return;
            Campo("ID_TIPO_CODBAR")->SetAsFloat(tipo.toDouble());
            // Writing the field from code does not raise the edit's exit event, so the handling of
            // a changed type is called directly.
            TipoCodBarExit(*p);
        };
        e.ValorCampo->OnExit = [this](core::TObject*) { SetaValorCampoBoleto(false); };
    }
    for (TEntradaArrecadacao& e : Arrecadacoes) {
        TEntradaArrecadacao* p = &e;
        e.CodigoBarra->OnExit = [this, p](core::TObject*) { CodigoArrecadacaoExit(*p); };
        // The block is captured by value along with the page, so the shared handler knows which of
        // the blocks was left.
        for (ui::TDBEdit* bloco : e.Blocos)
            bloco->OnExit = [this, p, bloco](core::TObject*) { BlocoArrecadacaoExit(*p, bloco); };
        e.TipoLeiaute->OnClick = [this, p](core::TObject*) {
            // Index 1 unlocks the typed line ("L"). Anything else, including no choice at all,
            // falls back to the bar code ("B").
            SetaLayoutCtaTriComCodigoBarra(p->TipoLeiaute->ItemIndex() == 1 ? QStringLiteral("L") : QStringLiteral("B"));
        };
        e.LimpaCodigo->OnClick = [this, p](core::TObject*) {
            if (Editando())
                Campo("CODIGO_BARRA_BOLETO")->Clear();
            if (p->CodigoBarra->CanFocus())
                p->CodigoBarra->SetFocus();
        };
        e.LimpaLinha->OnClick = [this](core::TObject*) {
            if (!Editando())
                return;
            // The whole line and its four blocks are stored in separate columns, so they are
            // cleared together. The bar code column is left as it is and has its own button.
            Campo("LINHA_DIGITAVEL_BOLETO")->Clear();
            for (int i = 1; i <= 4; ++i)
                Campo(QStringLiteral("LINHA_DIGITAVEL_BLOCO%1").arg(i).toLatin1().constData())->Clear();
        };
    }
}

// Leaving the code edit either refuses the code or hands it on to be cut. Forms listed in
// Verificadas have length and check digits tested first and go through GuardaCodigoBoleto. For
// other forms no digit is tested, and only a typed line is cut here, while a bar code waits for
// Enter.
void TF_Titulo_Pagar_Detalhe_Modalidade::CodigoBoletoExit(TEntradaBoleto& e)
{
    const QString texto = e.Codigo->Text();
    // The bank is demanded only once a code has been entered, so an empty edit can still be left
    // freely.
    if (e.ExigeBancoFornecedor && e.BancoFornecedor->Text().trimmed().isEmpty() && !texto.isEmpty()) {
        ui::Application->MessageBox(QStringLiteral("Informe o banco do fornecedor/pagamento para continuar!"),
                                    QStringLiteral(".:: Advertência ::."), ui::MB_OK | ui::MB_ICONWARNING);
        if (e.BancoFornecedor->CanFocus())
            e.BancoFornecedor->SetFocus();
        core::Abort();
    }
    const bool linha = e.TipoLeiaute->ItemIndex() == 1;
    // The text "!" counts as an empty edit here, as it does in the other methods that read this
    // edit.
    if (e.Verificadas.contains(Codigo()) && !texto.isEmpty() && texto != QLatin1String("!")) {
        if (linha) {
            // A typed line is 47 digits; its field digits and its general digit (position 33) are checked.
            if (texto.size() != 47 || !Rotinas::SoDigitos(texto))
                RecusaCodigo(QStringLiteral("Atenção! Quantidade de dígitos da Linha Digitável Incorreta!"), e.Codigo);
            if (!Rotinas::LinhaDigitavelConfere(texto))
                RecusaCodigo(QStringLiteral("Atenção! Linha Digitável Incorreta!\rDac´s da Linha Digitável não conferem!"),
                             e.Codigo);
        } else {
            if (texto.size() != 44 || !Rotinas::SoDigitos(texto))
                RecusaCodigo(QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra Incorreta!"), e.Codigo);
            if (!Rotinas::CodigoBarraBoletoConfere(texto))
                RecusaCodigo(QStringLiteral("Atenção! Código de Barra Incorreto!\rDígito verificador do Código de Barras não "
                                            "confere!"),
                             e.Codigo);
        }
        // Every bank's, not only Santander's: the bank pays a boleto by its code, and a code checked
        // on leaving is cut on leaving too (Enter is not the only way out of the edit).
        GuardaCodigoBoleto(e, linha ? Rotinas::LinhaDigitavelParaCodigoBarra(texto) : texto);
        return;
    }
    if (linha) {
        int enter = 13;
        CodigoBoletoKeyDown(e, enter);
    }
}

// Stores the checked code, cuts it by the layout, and then fills the value and the due factor from
// the code itself. The last two are written only when still empty, so what the layout cut or the
// user entered wins. This is why they come after the cut.
void TF_Titulo_Pagar_Detalhe_Modalidade::GuardaCodigoBoleto(TEntradaBoleto& e, const QString& codigoBarra)
{
    if (!Editando())
        return;
    Campo("CODIGO_BARRA_BOLETO")->SetAsString(codigoBarra);
    int enter = 13;
    // The cut is started as if Enter had been pressed. It reads the edit's own text and not
    // codigoBarra, because the layout is chosen by the kind of code and its positions refer to
    // that form.
    CodigoBoletoKeyDown(e, enter);
    // The value takes positions 10 to 19 of the bar code, in cents: "0000012345" becomes 12345 /
    // 100 = 123.45.
    if (Campo("VALOR_DOCUMENTO")->IsNull())
        Campo("VALOR_DOCUMENTO")->SetAsFloat(double(codigoBarra.mid(9, 10).toLongLong()) / 100);
    // The four digits of the due factor are positions 6 to 9, just before the value. They are kept
    // as text.
    if (Campo("FATOR_VENCIMENTO")->AsString().trimmed().isEmpty())
        Campo("FATOR_VENCIMENTO")->SetAsString(codigoBarra.mid(5, 4));
}

// Picks up a code that stands in the edit but has not reached the record yet. The exit handling is
// repeated only when the stored bar code differs from the edit's, so a code already taken is not
// cut again over values changed since.
void TF_Titulo_Pagar_Detalhe_Modalidade::TomaCodigoBoleto()
{
    TEntradaBoleto* e = EntradaBoleto();
    if (!e || !Editando() || !ModalidadeDeBoleto())
        return;
    const QString texto = e->Codigo->Text();
    if (texto.isEmpty() || texto == QLatin1String("!"))
        return;
    // Only a full line of 47 digits is handed to the converter. A shorter one, say 46 digits, is
    // compared as typed, differs from a stored 44-digit code and goes to CodigoBoletoExit, which
    // refuses it.
    const bool linha = e->TipoLeiaute->ItemIndex() == 1 && texto.size() == 47;
    if (Campo("CODIGO_BARRA_BOLETO")->AsString() != (linha ? Rotinas::LinhaDigitavelParaCodigoBarra(texto) : texto))
        CodigoBoletoExit(*e);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::CodigoBoletoKeyDown(TEntradaBoleto& e, int& key)
{
    // 13 is the Enter key. CodigoBoletoExit and GuardaCodigoBoleto pass the same number to start
    // the cut without a key press.
    if (key != 13)
        return;
    QString texto = e.Codigo->Text();
    // The trim only makes a text of blanks count as empty for this bank. SetarCodBarraBoleto reads
    // the edit again, untrimmed.
    if (e.Banco == 745)
        texto = texto.trimmed();
    if (texto.isEmpty() || texto == QLatin1String("!"))
        return;
    SetarCodBarraBoleto();
}

// Splits the code into record columns as the boleto type's layout directs. The layout rows are
// read first, then the length and content are checked, then the values are converted, and only at
// the end is the record written. A type without layout rows cuts nothing and gives no message.
void TF_Titulo_Pagar_Detalhe_Modalidade::SetarCodBarraBoleto()
{
    TEntradaBoleto* e = EntradaBoleto();
    if (!e)
        return;
    const QString texto = e->Codigo->Text();
    if (texto.isEmpty() || texto == QLatin1String("!"))
        return;
    // Its destructor redraws the field grid on every way out from here, be it the early return, a
    // refusal or success. It is declared before the query, so the query is released first.
    struct Reconstroi {
        TF_Titulo_Pagar_Detalhe_Modalidade* w;
        ~Reconstroi() { w->MostraCamposCodBarra(); }
    } reconstroi{this};
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_LayoutBoleto"), QStringLiteral(R"(SELECT /*PRG #6018 */ NOME_CAMPO, POSICAO, TAMANHO
  FROM norix_fin.V_Config_Boleto
 WHERE ID_TIPO_CODBAR = :Id_Tipo_CodBar AND TIPO = :Tipo
 ORDER BY ORDEM)")));
    q->ParamByName(QStringLiteral("Id_Tipo_CodBar"))->SetAsFloat(Campo("ID_TIPO_CODBAR")->AsFloat());
    // TIPO is the index of the chosen kind, so the bar code and the typed line of one boleto type
    // have separate layouts.
    q->ParamByName(QStringLiteral("Tipo"))->SetAsFloat(e->TipoLeiaute->ItemIndex());
    q->Open();
    if (q->IsEmpty() || !Editando())
        return;
    QList<Rotinas::TSegmentoLayout> layout;
    for (q->First(); !q->Eof(); q->Next())
        layout.append({q->FieldByName(QStringLiteral("NOME_CAMPO"))->AsString().trimmed().toUpper(),
                       q->FieldByName(QStringLiteral("POSICAO"))->AsInteger(),
                       q->FieldByName(QStringLiteral("TAMANHO"))->AsInteger()});
    const Rotinas::TDivisaoCodigo divisao = Rotinas::DivideCodigoPorLayout(texto, layout);
    // The text must reach the furthest position that the layout uses: with a layout that runs to
    // 44, a text of 43 digits is refused. Longer texts pass this test.
    if (texto.size() < divisao.PosicaoMaxima)
        RecusaCodigo(QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra é insuficiente para a parametrização "
                                    "desse banco!\rExistem campos parametrizados que vão até a posição %1 e o código de "
                                    "barras informado possui apenas %2 posições.")
                         .arg(divisao.PosicaoMaxima)
                         .arg(texto.size()),
                     nullptr);
    if (!divisao.Cabe)
        RecusaCodigo(QStringLiteral("Atenção! O valor do Código de Barra não é numérico!"), e->Codigo);
    // Every column converts before any is written: a code the record cannot hold changes nothing.
    QList<std::pair<db::TField*, QVariant>> valores;
    for (const Rotinas::TCampoCodigo& c : divisao.Campos) {
        // The layout names columns of the modality record, so a name that the dataset lacks stops
        // the cut before anything is written.
        db::TField* f = Modalidade()->FindField(c.NomeCampo);
        if (!f)
            RecusaCodigo(QStringLiteral("Campo %1 não encontrado!").arg(c.NomeCampo), nullptr);
        QVariant v = c.Valor;
        // Numeric columns get a number and the others keep the text as cut. "0012" is stored as 12
        // in a numeric column but stays "0012" in a text one, leading zeros included.
        if (f->DataType() == db::ftFloat || f->DataType() == db::ftInteger || f->DataType() == db::ftBCD) {
            double d = 0;
            if (!core::TryStrToFloat(c.Valor, d))
                RecusaCodigo(QStringLiteral("'%1' não é um valor válido para o campo %2!").arg(c.Valor, c.NomeCampo),
                             e->Codigo);
            v = d;
        }
        valores.append({f, v});
    }
    for (const auto& [f, v] : valores)
        f->SetValue(v);
}

// Fills the grid with one row per layout field, showing what the record holds now and not what is
// in the code edit. SetaValorCampoBoleto is the way back from the grid to the record.
void TF_Titulo_Pagar_Detalhe_Modalidade::MostraCamposCodBarra()
{
    TEntradaBoleto* e = EntradaBoleto();
    if (!e || !Modalidade()->Active() || Campo("ID_TIPO_CODBAR")->AsString().isEmpty())
        return;
    // Grouping shows a field cut from several segments under one description only once, placed by
    // its lowest ORDEM.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_CamposBoleto"), QStringLiteral(R"(SELECT /*PRG #6018 */ DESCRICAO, NOME_CAMPO, MIN(ORDEM) ORDEM
  FROM norix_fin.V_Config_Boleto
 WHERE NVL(ID_TIPO_CODBAR, 0) = :Id_Tipo_CodBar AND TIPO = :Tipo
 GROUP BY DESCRICAO, NOME_CAMPO
 ORDER BY 3, 1)")));
    q->ParamByName(QStringLiteral("Id_Tipo_CodBar"))->SetAsFloat(Campo("ID_TIPO_CODBAR")->AsFloat());
    q->ParamByName(QStringLiteral("Tipo"))->SetAsFloat(e->TipoLeiaute->ItemIndex());
    q->Open();
    // Closed before the test for rows, so that a type without a layout does not go on showing the
    // previous type's fields.
    Q_Grid->Close();
    if (q->IsEmpty())
        return;
    Q_Grid->Open();
    // While this is set SetaValorCampoBoleto does nothing, so rows being filled are not copied
    // back to the record. Fim lowers the flag even when an exception ends the loop.
    preenchendoGrade_ = true;
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{preenchendoGrade_};
    const auto antes = Q_Grid->BeforeScroll;
    const auto depois = Q_Grid->AfterScroll;
    Q_Grid->BeforeScroll = nullptr;
    Q_Grid->AfterScroll = nullptr;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString nome = q->FieldByName(QStringLiteral("NOME_CAMPO"))->AsString().trimmed();
        db::TField* f = Modalidade()->FindField(nome);
        QString valor;
        // Decimals are shown only when there are some, so 150.00 appears as 150. A column missing
        // from the record still gets its row, with a blank value.
        if (f && f->DataType() == db::ftFloat && !f->IsNull())
            valor = core::FormatFloat(QStringLiteral("0.##"), f->AsFloat());
        else if (f)
            valor = f->AsString();
        // The single blank stands for an empty value. SetaValorCampoBoleto trims it away again
        // before writing.
        if (valor.isEmpty())
            valor = QStringLiteral(" ");
        Q_Grid->Append();
        Q_Grid->FieldByName(QStringLiteral("DESCRICAO_CAMPO"))->SetAsString(q->FieldByName(QStringLiteral("DESCRICAO"))->AsString());
        Q_Grid->FieldByName(QStringLiteral("VALOR_CAMPO"))->SetAsString(valor);
        Q_Grid->FieldByName(QStringLiteral("NOME_CAMPO"))->SetAsString(nome);
        Q_Grid->Post();
    }
    Q_Grid->First();
    Q_Grid->BeforeScroll = antes;
    Q_Grid->AfterScroll = depois;
}

// Copies grid values back to the record, either the current row only or all rows. Nothing happens
// while the record is not being edited, the grid is closed or empty, or MostraCamposCodBarra is
// filling it.
void TF_Titulo_Pagar_Detalhe_Modalidade::SetaValorCampoBoleto(bool todosCampos)
{
    if (!Editando() || !Q_Grid->Active() || Q_Grid->IsEmpty() || preenchendoGrade_)
        return;
    const auto copia = [this] {
        const QString nome = Q_Grid->FieldByName(QStringLiteral("NOME_CAMPO"))->AsString().trimmed();
        if (nome.isEmpty())
            return;
        // A row whose column the record lacks is skipped silently here, whereas
        // SetarCodBarraBoleto refuses it.
        if (db::TField* f = Modalidade()->FindField(nome))
            f->SetAsString(Q_Grid->FieldByName(QStringLiteral("VALOR_CAMPO"))->AsString().trimmed());
    };
    if (!todosCampos) {
        copia();
        return;
    }
    const auto antes = Q_Grid->BeforeScroll;
    const auto depois = Q_Grid->AfterScroll;
    Q_Grid->BeforeScroll = nullptr;
    Q_Grid->AfterScroll = nullptr;
    // A value still being typed in the grid is posted before the walk starts, so it is copied with
    // the others.
    if (Q_Grid->State() == db::dsEdit)
        Q_Grid->Post();
    for (Q_Grid->First(); !Q_Grid->Eof(); Q_Grid->Next())
        copia();
    Q_Grid->BeforeScroll = antes;
    Q_Grid->AfterScroll = depois;
}

// Opens one way of entry and locks the other: "B" frees the bar code and locks the blocks, and any
// other mode does the reverse. The value stays locked in both, as it comes out of the code.
void TF_Titulo_Pagar_Detalhe_Modalidade::SetaLayoutCtaTriComCodigoBarra(const QString& modo)
{
    TEntradaArrecadacao* e = EntradaArrecadacao();
    if (!e)
        return;
    const bool barra = modo == QLatin1String("B");
    e->CodigoBarra->SetReadOnly(!barra);
    for (ui::TDBEdit* b : e->Blocos)
        b->SetReadOnly(barra);
    e->Vencimento->SetReadOnly(CodigoBarraPossuiVencimento(Campo("CODIGO_BARRA_BOLETO")->AsString()));
    e->Valor->SetReadOnly(true);
}

namespace {

// The collection document's due date, when its eight digits make a date.
core::TDateTime DataArrecadacao(const QString& codigo)
{
    const QString ymd = Rotinas::VencimentoArrecadacao(codigo);
    // Anything that is not a calendar date gives the zero date, which callers detect by value !=
    // 0. "20240230" has eight digits but no such day exists, so it ends the same way.
    if (ymd.size() != 8 || !Rotinas::SoDigitos(ymd))
        return {};
    const QDate d(ymd.left(4).toInt(), ymd.mid(4, 2).toInt(), ymd.mid(6, 2).toInt());
    return d.isValid() ? core::TDateTime::fromDate(d.year(), d.month(), d.day()) : core::TDateTime();
}

} // namespace

// Accepts the date in the code as a due date only when it is not earlier than the title's issue
// date. Times are dropped first, so a due date on the day of issue counts. Texts that are not 44
// characters long have none.
bool TF_Titulo_Pagar_Detalhe_Modalidade::CodigoBarraPossuiVencimento(const QString& texto)
{
    if (texto.size() != 44)
        return false;
    const core::TDateTime d = DataArrecadacao(texto);
    const core::TDateTime emissao = detalhe_->Titulo()->FieldByName(QStringLiteral("DATA_EMISSAO"))->AsDateTime();
    return d.value != 0 && d.dateOnly().value >= emissao.dateOnly().value;
}

// Reads a collection bar code into its parts or aborts with a message, and writes nothing to the
// record. The refusals carry no control to focus, which is left to the caller. DataVencimento
// stays zero when the code holds no acceptable date.
modalidade::TCodBarFEBRABAN TF_Titulo_Pagar_Detalhe_Modalidade::LeCodigoBarraFEBRABAN(const QString& texto)
{
    modalidade::TCodBarFEBRABAN r;
    if (texto.size() != 44 || !Rotinas::SoDigitos(texto))
        RecusaCodigo(QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra Incorreta!"), nullptr);
    r.codigoBarra = texto;
    r.Valor = Rotinas::ValorArrecadacao(texto);
    if (CodigoBarraPossuiVencimento(texto))
        r.DataVencimento = DataArrecadacao(texto);
    if (!Rotinas::CodigoBarraArrecadacaoConfere(texto))
        RecusaCodigo(QStringLiteral("Atenção! Dígito Verificador não confere!"), nullptr);
    // The line has 48 digits, cut into four blocks of 12 that start at offsets 0, 12, 24 and 36.
    const QString linha = Rotinas::CodigoBarraArrecadacaoParaLinhaDigitavel(texto);
    for (int i = 0; i < 4; ++i)
        r.linhaDigitavelBloco[i] = linha.mid(i * 12, 12);
    return r;
}

// Takes over a collection bar code with all that follows from it: due date, line, blocks and
// value. Everything is read and checked before the first write, so a refused code leaves the
// record as it was.
void TF_Titulo_Pagar_Detalhe_Modalidade::CodigoArrecadacaoExit(TEntradaArrecadacao& e)
{
    const QString texto = e.CodigoBarra->Text().trimmed();
    if (texto.isEmpty() || !Editando())
        return;
    const modalidade::TCodBarFEBRABAN c = [&] {
        try {
            return LeCodigoBarraFEBRABAN(texto);
        } catch (const core::EAbort&) {
            // The reader does not know which edit the code came from, so the focus is set here and
            // the abort is passed on to stop the exit.
            if (e.CodigoBarra->CanFocus())
                e.CodigoBarra->SetFocus();
            throw;
        }
    }();
    Campo("CODIGO_BARRA_BOLETO")->SetAsString(c.codigoBarra);
    if (c.DataVencimento.value != 0)
        Campo("DATA_VENCIMENTO_BOLETO")->SetAsDateTime(c.DataVencimento);
    QString linha;
    for (int i = 0; i < 4; ++i) {
        Campo(QStringLiteral("LINHA_DIGITAVEL_BLOCO%1").arg(i + 1).toLatin1().constData())->SetAsString(c.linhaDigitavelBloco[i]);
        linha += c.linhaDigitavelBloco[i];
    }
    Campo("LINHA_DIGITAVEL_BOLETO")->SetAsString(linha);
    Campo("VALOR")->SetAsFloat(c.Valor);
    if (e.Banco == 33)
        Campo("VALOR_DOCUMENTO")->SetAsFloat(c.Valor);
    e.Vencimento->SetReadOnly(c.DataVencimento.value != 0);
}

// Checks one block of the typed line as it is left and, once all four are complete, rebuilds the
// bar code from them. It applies only while the typed line is the chosen kind.
void TF_Titulo_Pagar_Detalhe_Modalidade::BlocoArrecadacaoExit(TEntradaArrecadacao& e, ui::TDBEdit* bloco)
{
    if (e.TipoLeiaute->ItemIndex() != 1 || !Editando())
        return;
    const QString texto = bloco->Text();
    if (texto.isEmpty())
        return;
    if (texto.size() != 12 || !Rotinas::SoDigitos(texto))
        RecusaCodigo(QStringLiteral("Atenção! O Bloco da Linha digitável deverá conter 12 dígitos. Por favor verifique."), bloco,
                     ui::mtWarning);
    // Block 1 tells which modulus the check digits of all the blocks use, so the others cannot be
    // checked until it is complete.
    const QString primeiro = e.Blocos[0]->Text();
    if (primeiro.size() < 12)
        RecusaCodigo(QStringLiteral("Atenção! O Bloco 1 deve ser preenchido antes de preencher os demais blocos. Por favor "
                                    "verifique."),
                     bloco, ui::mtWarning);
    if (!Rotinas::BlocoArrecadacaoConfere(texto, Rotinas::ModuloArrecadacao(primeiro)))
        RecusaCodigo(QStringLiteral("Atenção! Dígito Verificardo não confere!"), bloco);
    QString linha;
    for (ui::TDBEdit* b : e.Blocos)
        linha += b->Text();
    // Up to the last block the line is shorter than 4 x 12 = 48 digits, and the exit ends here
    // without touching the record.
    if (linha.size() != 48)
        return;
    Campo("CODIGO_BARRA_BOLETO")->SetAsString(Rotinas::LinhaDigitavelArrecadacaoParaCodigoBarra(linha));
    // This reads the code from the bar code edit, so it depends on the edit showing the field just
    // written. It then checks the rebuilt code as a whole and writes the blocks, the value and the
    // due date.
    CodigoArrecadacaoExit(e);
}
