// The payment forms of the fixed lists (the code each entry writes with its defaults), the PIX key
// entry and its checks, and the payee-bank lookups of the modality window's pages.
#include "payables/modality/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "globals/U_NORIX.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/banks/U_Banco.h"
#include "core/Exceptions.h"

using namespace U_NORIX;

namespace {

// An empty code gives an empty name without a query, and callers take an empty name to mean that
// there is no such bank.
QString NomeBanco(const QVariant& codigo)
{
    if (!codigo.isValid() || codigo.isNull() || codigo.toString().trimmed().isEmpty())
        return {};
    return BuscaValorCampo(QStringLiteral("NORIX_FIN.BANCO"), QStringLiteral("NOME"), QStringLiteral("CODIGO_BANCO"), QString(),
                           codigo)
        .toString();
}

// The key types every tab offers, with the longest key each takes.
struct TTipoChave {
    // The caption is UTF-8 and must be converted as such, since "Chave Aleatória" is not plain
    // ASCII. Valor is what TIPO_CHAVE stores, and Tamanho becomes the key edit's maximum length.
    const char* Legenda;
    const char* Valor;
    int Tamanho;
};
// The phone length includes the prefix: "+55" plus 11 digits makes 14 characters. For CPF/CNPJ, 14
// is the longer of the two lengths that ChavePixExit accepts.
const TTipoChave TiposChave[] = {{"Telefone", "01", 14}, {"E-mail", "02", 77}, {"CPF/CNPJ", "03", 14},
                                 {"Chave Aleatória", "04", 40}, {"Dados Bancários", "05", 40}};

// An empty or unknown type gets 40, so that the edit still takes a key before a type is chosen.
int TamanhoChave(const QString& tipo)
{
    for (const TTipoChave& t : TiposChave)
        if (tipo == QLatin1String(t.Valor))
            return t.Tamanho;
    return 40;
}

} // namespace

// Builds the PIX controls of one bank's page and records them in Pix, where LigaFormasEOpcoes
// later finds them to attach the handlers. The control names differ by bank, while the record
// columns behind them are the same.
void TF_Titulo_Pagar_Detalhe_Modalidade::CriaPix(ui::TWinControl* p, int banco)
{
    struct TNomes {
        const char* Tipo;
        const char* Chave;
        const char* QrCode;
        const char* Finalidade;
        const char* Conta;
    };
    // A null name means that the bank's page has no such control, and the matching block below is
    // skipped. A bank number not tested here gets the last set of names.
    const TNomes n = banco == 341   ? TNomes{"cxTipoChave", "memoChave", "memoQRCode", "cxDBRG_itau_pix", nullptr}
                     : banco == 237 ? TNomes{"cxDBRG_tipo_chave_pix", "DBM_chave_pix", "DBM_pix_qrcode",
                                             "cxDBRG_tipo_do_pagamento", "cxDBRG_tipo_conta"}
                     : banco == 637 ? TNomes{"ckb_Sofisa_tipo_chave_pix", "edt_Sofisa_chave_pix", "edt_sofisa_pix_qrcode",
                                             "ckb_sofisa_tipo_do_pagamento", "cxDBRadioGroup34"}
                                    : TNomes{"ckb_Banrisul_tipo_chave_pix", "edt_Banrisul_chave_pix", nullptr, nullptr,
                                             "ckb_Banrisul_tipo_conta_pix"};
    ui::TWinControl* dono = p;
    int topo = 6;
    // This bank's controls go into a panel of their own, low on the page, so their positions are
    // counted from the panel and start nearer its top.
    if (banco == 41) {
        auto* painel = CriaComponente<ui::TPanel>(this, p, QStringLiteral("pnlBanrisulPix"));
        painel->SetCaption(QString());
        painel->SetBounds(4, 150, 760, 150);
        dono = painel;
        topo = 2;
    }
    modalidade::TEntradaPix e;
    e.Banco = banco;
    e.Tipo = CriaComponente<ui::TDBRadioGroup>(this, dono, QLatin1String(n.Tipo));
    e.Tipo->SetCaption(QStringLiteral(" Tipo de Chave "));
    e.Tipo->SetBounds(8, topo, 600, 42);
    e.Tipo->SetColumns(banco == 41 ? 5 : 4);
    for (const TTipoChave& t : TiposChave) {
        if (banco != 41 && qstrcmp(t.Valor, "05") == 0)
            continue;   // bank data instead of a key: Banrisul only
        // Captions and values are paired by position, so both lists must be added to together and
        // in the same order.
        e.Tipo->Items()->Add(QString::fromUtf8(t.Legenda));
        e.Tipo->Values()->Add(QLatin1String(t.Valor));
    }
    e.Tipo->SetDataSource(fonte_);
    e.Tipo->SetDataField(QStringLiteral("TIPO_CHAVE"));
    e.Chave = CriaCampoRotulado<ui::TDBMemo>(this, dono, QLatin1String(n.Chave), QStringLiteral("Chave Pix"), fonte_,
                                             QStringLiteral("CHAVE_PIX"), 8, topo + 64, 420);
    e.Chave->SetHeight(24);
    if (n.QrCode) {
        e.QrCode = CriaCampoRotulado<ui::TDBMemo>(this, dono, QLatin1String(n.QrCode), QStringLiteral("Pix QR-CODE"), fonte_,
                                                  QStringLiteral("PIX_QRCODE"), 8, topo + 112, 600);
        e.QrCode->SetHeight(48);
    }
    if (n.Conta) {
        auto* conta = CriaComponente<ui::TDBRadioGroup>(this, dono, QLatin1String(n.Conta));
        conta->SetCaption(QStringLiteral(" Tipo de Conta "));
        conta->SetBounds(440, topo + 44, 320, 42);
        conta->SetColumns(3);
        // Also paired by position: the first caption stores "01", the second "02" and the third
        // "03".
        conta->Items()->Assign({QStringLiteral("Conta Corrente"), QStringLiteral("Conta Pagamento"), QStringLiteral("Conta Poupança")});
        conta->Values()->Assign({QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")});
        conta->SetDataSource(fonte_);
        conta->SetDataField(QStringLiteral("TIPO_CONTA"));
    }
    if (n.Finalidade) {
        auto* finalidade = CriaCampoRotulado<ui::TDBEdit>(this, dono, QLatin1String(n.Finalidade),
                                                          QStringLiteral("Tipo do Pagamento"), fonte_,
                                                          QStringLiteral("FINALIDADE_DOC"), 620, topo + 112, 60);
        (void)finalidade;
    }
    // The entry is stored as a copy. LigaFormasEOpcoes takes the addresses of these elements, so
    // every page must have been created before it runs.
    Pix.push_back(e);
}

// Attaches the behaviour of the payment form lists, the PIX entries and the payee-bank edits. It
// keeps pointers into Pix and Boletos, so it must run after both are complete, and neither may
// grow later.
void TF_Titulo_Pagar_Detalhe_Modalidade::LigaFormasEOpcoes()
{
    for (modalidade::TAbaBanco& aba : Abas) {
        ui::TCustomComboBox* lista = aba.FormaLancamento;
        if (!lista || lista == dbFormaLancamento)
            continue;
        // The list itself is passed on because FormaLancamentoChange picks the bank's set of
        // defaults by the list's name.
        lista->OnChange = [this, lista](core::TObject*) { FormaLancamentoChange(lista); };
    }
    for (modalidade::TEntradaPix& e : Pix) {
        modalidade::TEntradaPix* p = &e;
        // Phone and CPF/CNPJ keys take digits only; a phone key gets the country's +55 in front.
        e.Chave->OnKeyPress = [p](core::TObject*, QChar& key) {
            const QString tipo = p->Tipo->Value();
            if (tipo != QLatin1String("01") && tipo != QLatin1String("03"))
                return;
            // Character 8 is Backspace, which must pass or the user could not correct a key.
            // Emptying the key discards the character.
            if (!(key >= u'0' && key <= u'9') && key != QChar(8)) {
                key = QChar();
                return;
            }
            const QString texto = p->Chave->Text();
            // The text does not yet hold the key being pressed, so the prefix arrives with the
            // second digit. With "1" in the edit and another "1" pressed, the text becomes "+551",
            // the caret goes to its end, and the new digit makes it "+5511".
            if (tipo == QLatin1String("01") && texto.size() == 1 && texto.at(0).isDigit()) {
                p->Chave->SetText(QStringLiteral("+55") + texto);
                p->Chave->SetSelStart(int(p->Chave->Text().size()));
            }
        };
        e.Chave->OnExit = [this, p](core::TObject*) { ChavePixExit(*p); };
        // The limit follows the key type, so a phone key stops at 14 characters and an e-mail at
        // 77.
        e.Tipo->OnChange = [p](core::TObject*) { p->Chave->SetMaxLength(TamanhoChave(p->Tipo->Value())); };
        // A key type the user picks on Itaú starts the key again.
        if (e.Banco == 341)
            e.Tipo->OnClick = [this, p](core::TObject*) {
                // Only the user's own pick: the group also follows the record when another tab's
                // group or a payment form writes the type.
                ui::TWinControl* ativo = ActiveControl();
                // The focus may rest on the group or on a button inside it, so the parent is
                // tested as well.
                if (Editando() && ativo && (ativo == p->Tipo || ativo->Parent() == p->Tipo))
                    Campo("CHAVE_PIX")->Clear();
            };
    }
    // The payee-bank searches and the bank list of the boleto pages.
    for (modalidade::TEntradaBoleto& e : Boletos) {
        modalidade::TEntradaBoleto* p = &e;
        // The exit handling is handed over as a function that PesquisaBancoFornecedor runs only
        // after a bank was chosen and written.
        e.Busca->OnClick = [this, p](core::TObject*) { PesquisaBancoFornecedor(p->BancoFornecedor, [this, p] { BancoBoletoExit(*p); }); };
        e.BancoFornecedor->OnKeyDown = ui::ClickOnF3(e.Busca);
        e.Cadastro->OnClick = ui::Method(this, &TF_Titulo_Pagar_Detalhe_Modalidade::SpeedButton7Click);
    }
    // A payee named on these tabs is a person unless said otherwise: only an empty type is set.
    for (const char* nome : {"dbeRazaoFavorecidoBrd", "dbeRazaoFavorecidoHSBC", "dbeRazaoFavorecidoSofisa",
                             "dbeRazaoFavorecidoBanrisul", "dbeRazaoFavorecidoSafra"})
        if (auto* e = Find<ui::TDBEdit>(QLatin1String(nome)))
            e->OnExit = [this](core::TObject*) {
                if (Editando() && !Campo("RAZAO_SOCIAL_FAVORECIDO")->AsString().isEmpty()
                    && Campo("TIPO_PESSOA_FAVORECIDO")->AsString().isEmpty())
                    Campo("TIPO_PESSOA_FAVORECIDO")->SetAsString(QStringLiteral("F"));
            };
    if (auto* dda = Find<ui::TDBEdit>(QStringLiteral("DBEdit115")))
        dda->OnExit = [this](core::TObject*) {
            if (!Editando())
                return;
            // A failed lookup must not keep the user from leaving the edit, so the bank name
            // simply stays as it was.
            try {
                Campo("BANCO_CREDITO")->SetAsString(NomeBanco(Campo("CODIGO_BANCO_FORNECEDOR")->Value()));
            } catch (const core::Exception&) {
            }
            // The panel is for payees at another bank: it is hidden when the bank is empty or is
            // 237.
            if (auto* p14 = Find<ui::TPanel>(QStringLiteral("Panel14")))
                p14->SetVisible(!Campo("CODIGO_BANCO_FORNECEDOR")->IsNull() && Campo("CODIGO_BANCO_FORNECEDOR")->AsFloat() != 237);
        };
}

// Checks the PIX key against its type when the edit is left, then stores it in capitals. A refusal
// shows the message, puts the focus back and aborts. A blank key passes, whatever its type.
void TF_Titulo_Pagar_Detalhe_Modalidade::ChavePixExit(modalidade::TEntradaPix& e)
{
    if (!Editando())
        return;
    const QString tipo = e.Tipo->Value();
    const QString chave = Campo("CHAVE_PIX")->AsString();
    const QString limpa = chave.trimmed();
    const auto recusa = [&e](const QString& mensagem) {
        ui::MessageDlg(mensagem, ui::mtError, {ui::mbOK});
        if (e.Chave->CanFocus())
            e.Chave->SetFocus();
        core::Abort();
    };
    if (tipo == QLatin1String("02") && !limpa.isEmpty() && !chave.contains(QLatin1Char('@')))
        recusa(QStringLiteral("O padrão do Tipo Chave E-mail está incorreto\r\nFavor verificar."));
    // Only the length is tested, without surrounding blanks: 11 for a CPF or 14 for a CNPJ. The
    // check digits are not verified here.
    if (tipo == QLatin1String("03") && !limpa.isEmpty() && limpa.size() != 14 && limpa.size() != 11)
        recusa(QStringLiteral("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\r\nFavor verificar."));
    // This applies to every key type. The comparison avoids a write, and so a change to the
    // record, when the key is already in capitals.
    if (chave != chave.toUpper())
        Campo("CHAVE_PIX")->SetAsString(chave.toUpper());
}

// Lets the user search for the payee's bank by name, stores its code and then runs saida. The
// callback is needed because a write from code does not raise the edit's exit event. If nothing is
// chosen, neither happens.
void TF_Titulo_Pagar_Detalhe_Modalidade::PesquisaBancoFornecedor(ui::TDBEdit* edit, const std::function<void()>& saida)
{
    if (edit->CanFocus())
        edit->SetFocus();
    const QVariant banco = PesquisaGlobal(QStringLiteral(R"(SELECT /*PRG #6018*/ NOME "Nome", CODIGO_BANCO "Código"
  FROM NORIX_FIN.BANCO WHERE UPPER(NOME) LIKE :WordSearch)"),
                                          2, true);
    if (!banco.isValid() || banco.isNull() || !Editando())
        return;
    Campo("CODIGO_BANCO_FORNECEDOR")->SetAsFloat(banco.toDouble());
    saida();
}

// Refreshes the payee bank's name after its code was entered. The variant decides how a missing
// bank is treated: refused, reported, or passed over silently.
void TF_Titulo_Pagar_Detalhe_Modalidade::BancoCreditoExit(ui::TDBEdit* edit, int variante)
{
    if (!Editando())
        return;
    db::TField* codigo = Campo("CODIGO_BANCO_FORNECEDOR");
    db::TField* nome = Campo("BANCO_CREDITO");
    switch (variante) {
    // The strictest variant: an unknown code clears the name, shows the error and aborts, so the
    // edit cannot be left with it. An empty edit is left without any change.
    case modalidade::Estrita: {
        if (edit->Text().trimmed().isEmpty())
            return;
        const QString achado = NomeBanco(codigo->Value());
        if (achado.isEmpty()) {
            nome->Clear();
            ui::MessageDlg(QStringLiteral("Banco do Fornecedor não Localizado! Por favor, verifique!"), ui::mtError, {ui::mbOK});
            if (edit->CanFocus())
                edit->SetFocus();
            core::Abort();
        }
        nome->SetAsString(achado);
        return;
    }
    case modalidade::Simples:
    case modalidade::SimplesAviso:
        if (codigo->AsString().isEmpty()) {
            // When the code is emptied the name goes with it, except on the dbeCodBancoForn edit,
            // where the old name stays.
            if (edit->Name() != QLatin1String("dbeCodBancoForn"))
                nome->Clear();
            return;
        }
        nome->SetAsString(NomeBanco(codigo->Value()));
        // On this edit alone, bank 1 also drops the clearing code left from an earlier choice.
        if (edit->Name() == QLatin1String("dbeCodBancoForn") && codigo->AsFloat() == 1)
            Campo("CODIGO_COMPENSACAO")->Clear();
        // The warning puts the focus back but does not abort, so whatever called the exit carries
        // on. The empty name has already been written.
        if (variante == modalidade::SimplesAviso && nome->AsString().isEmpty()) {
            ui::MessageDlg(QStringLiteral("Banco não encontrado. Verifique!"), ui::mtError, {ui::mbOK});
            if (edit->CanFocus())
                edit->SetFocus();
        }
        return;
    case modalidade::Tolerante:
    case modalidade::ToleranteNaoZero:
        // A missing or zero code skips the lookup in this variant and keeps the current name,
        // whereas plain Tolerante looks up whatever is there.
        if (variante == modalidade::ToleranteNaoZero && (codigo->IsNull() || codigo->AsFloat() == 0))
            return;
        // An error raised by the lookup is swallowed and the name stays unchanged, so these edits
        // can be left even when the lookup fails.
        try {
            nome->SetAsString(NomeBanco(codigo->Value()));
        } catch (const core::Exception&) {
        }
        return;
    default:
        return;
    }
}

// Applies a chosen payment form: its description and code go to the record, then the defaults of
// that bank's list, and at the end the controls are enabled to suit. The defaults are keyed by the
// position in the list, so inserting or moving an entry there means renumbering the cases here.
void TF_Titulo_Pagar_Detalhe_Modalidade::FormaLancamentoChange(ui::TCustomComboBox* lista)
{
    // Position and code are taken before any write, because a write can refresh the list and move
    // its selection.
    const int indice = lista->ItemIndex();
    const QString codigo = modalidade::CodigoDaFormaLancamento(lista->Name(), indice);
    const QString nome = lista->Name();
    // The entry's text first: the writes below refresh the list from the record.
    if (Editando() && indice >= 0)
        Campo("DESCRICAO_MODALIDADE")->SetAsString(lista->Items()->Strings(indice));
    // These two lists have handlers of their own, which take over completely. For them only the
    // description has been written at this point.
    if (nome == QLatin1String("DBComboBox1")) {
        DBComboBox1Change(lista);
        return;
    }
    if (nome == QLatin1String("DBComboBox2")) {
        DBComboBox2Change(lista);
        return;
    }
    // When the record is only being viewed nothing is written, but the controls still have to
    // match the form shown.
    if (!Editando()) {
        HabilitaCamposModalidade();
        return;
    }
    // Defaults guarded by this apply to a new row only, so choosing a form again on a saved row
    // does not overwrite what the user entered there. Writes without the guard belong to the form
    // itself and apply to both.
    const bool novo = Inserindo();
    const auto f = [this](const char* c) { return Campo(c); };
    const auto limpa = [&](std::initializer_list<const char*> campos) {
        for (const char* c : campos)
            f(c)->Clear();
    };
    const auto texto = [&](const char* c, const char* v) { f(c)->SetAsString(QString::fromUtf8(v)); };
    const auto semContribuinte = [&] { limpa({"TIPO_CONTRIBUINTE", "ID_CONTRIBUINTE"}); };
    const auto semConta = [&] {
        limpa({"CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR"});
    };
    const auto semCodigoPagamento = [&] { limpa({"CODIGO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS"}); };
    // The supplier's registered PIX key and type for a key the row does not have.
    const auto chaveDoFornecedor = [&] {
        const QVariant fornecedor = detalhe_->Titulo()->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value();
        // The key and its type are filled independently: a row that has a key but no type gets
        // only the type from the supplier's record.
        for (const char* c : {"CHAVE_PIX", "TIPO_CHAVE"})
            if (f(c)->AsString().isEmpty())
                f(c)->SetAsString(BuscaValorCampo(QStringLiteral("NORIX_MAT.Fornecedor"), QLatin1String(c),
                                                  QStringLiteral("Codigo_Fornecedor"), QString(), fornecedor)
                                      .toString());
    };
    // Switches a row to PIX: shows the page, then clears the bank and account, which the key or
    // the QR code replaces. The two ways exclude each other, so a QR payment drops key and type,
    // while a key payment drops the QR code.
    const auto pix = [&](const char* pagina, bool qr) {
        if (auto* p = Find<ui::TTabSheet>(QLatin1String(pagina)); p && p->PageControl())
            p->PageControl()->SetActivePage(p);
        limpa({"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO"});
        semConta();
        if (qr)
            limpa({"TIPO_CHAVE", "CHAVE_PIX"});
        else {
            chaveDoFornecedor();
            f("PIX_QRCODE")->Clear();
        }
    };
    // A list entry without a code of its own leaves the previous code. The write comes before the
    // bank sections because two of them read MODALIDADE_PAGAMENTO back to decide what to keep.
    if (!codigo.isEmpty())
        f("MODALIDADE_PAGAMENTO")->SetAsString(codigo);

    if (nome == QLatin1String("dbFormaLancamentoReal")) {
        semCodigoPagamento();
        // These are starting values that the cases below may undo. For a new row with entry 0,
        // TIPO_CONTRIBUINTE is set to 2 here and cleared again by semContribuinte.
        if (novo) {
            f("TIPO_PESSOA_FAVORECIDO")->SetAsString(PessoaDoFavorecido());
            f("TIPO_CONTRIBUINTE")->SetAsFloat(2);
            texto("FINALIDADE_DOC", "20");
        }
        switch (indice) {
        // Entries 0 and 3 force the payee's bank to 356, on saved rows too.
        case 0: f("CODIGO_BANCO_FORNECEDOR")->SetAsFloat(356); semContribuinte(); break;
        case 1: limpa({"CONTA_CORRENTE_FORNECEDOR"}); texto("DIGITO_CONTA_FORNECEDOR", ""); semContribuinte(); break;
        case 2: semContribuinte(); break;
        case 3:
            f("CODIGO_BANCO_FORNECEDOR")->SetAsFloat(356);
            limpa({"CONTA_CORRENTE_FORNECEDOR"});
            texto("DIGITO_CONTA_FORNECEDOR", "");
            semContribuinte();
            break;
        case 4:
            // An empty PAGAMENTO_FGTS reads as 0 and so gives "98". Any other number gives "22".
            if (novo)
                texto("FINALIDADE_DOC", f("PAGAMENTO_FGTS")->AsFloat() == 0 ? "98" : "22");
            break;
        case 5: case 6: case 9: case 10: case 11: case 12:
            if (novo)
                texto("FINALIDADE_DOC", "22");
            break;
        case 7:
            if (novo) {
                texto("FINALIDADE_DOC", "22");
                texto("CODIGO_RECEITA_TRIBUTO", "6106");
                f("VALOR_RECEITA_BRUTA_ACUMULADA")->SetAsFloat(0);
            }
            break;
        case 13: texto("FINALIDADE_DOC", "22"); break;
        case 14: texto("FINALIDADE_DOC", "22"); texto("NUMERO_PARCELA_NOTIFICACAO", "5"); break;
        case 15: texto("FINALIDADE_DOC", "98"); break;
        case 16: texto("FINALIDADE_DOC", "98"); semContribuinte(); break;
        case 17: case 18: semContribuinte(); break;
        default: break;
        }
        // Only entries 0 to 4 and 15 to 18 keep a named payee. Entry 5, for instance, lies in
        // neither range, so it loses the name and also the person type that was set above for a
        // new row.
        if (!(indice >= 0 && indice <= 4) && !(indice >= 15 && indice <= 18)) {
            texto("RAZAO_SOCIAL_FAVORECIDO", "");
            texto("TIPO_PESSOA_FAVORECIDO", "");
        }
    } else if (nome == QLatin1String("dbFormaLancamentoUnb")) {
        semCodigoPagamento();
        if (novo) {
            f("TIPO_PESSOA_FAVORECIDO")->SetAsString(PessoaDoFavorecido());
            texto("CODIGO_COMPENSACAO", "5");
        }
        switch (indice) {
        // The purpose is only suggested on a new row, while the contributor is cleared in either
        // case.
        case 0: semContribuinte(); if (novo) texto("FINALIDADE_DOC", "2"); break;
        case 1:
            semContribuinte();
            if (novo) {
                texto("FINALIDADE_DOC", "2");
                texto("CODIGO_COMPENSACAO", "5");
            }
            // Entries 1, 2 and 3 of this list set the payee's bank to 409, replacing whatever was
            // there.
            f("CODIGO_BANCO_FORNECEDOR")->SetAsFloat(409);
            break;
        case 2: semContribuinte(); f("FINALIDADE_DOC")->Clear(); f("CODIGO_BANCO_FORNECEDOR")->SetAsFloat(409); break;
        case 3: semContribuinte(); f("CODIGO_BANCO_FORNECEDOR")->SetAsFloat(409); if (novo) texto("FINALIDADE_DOC", "7"); break;
        case 4: semContribuinte(); break;
        case 5: semContribuinte(); texto("FINALIDADE_DOC", "9"); break;
        case 6:
            // Entries 6, 7 and 8 set the contributor type and purpose on saved rows as well. Only
            // the revenue code of entry 6 is limited to new rows.
            texto("TIPO_CONTRIBUINTE", "1");
            texto("FINALIDADE_DOC", "6");
            if (novo)
                texto("CODIGO_RECEITA_TRIBUTO", "6106");
            break;
        case 7: case 8: texto("TIPO_CONTRIBUINTE", "1"); texto("FINALIDADE_DOC", "6"); break;
        default: break;
        }
    } else if (nome == QLatin1String("dbFormaLancamentoCtb")) {
        semCodigoPagamento();
        // No entry of this list uses a purpose or a clearing code, so values left by a form chosen
        // earlier are removed.
        limpa({"FINALIDADE_DOC", "CODIGO_COMPENSACAO"});
        if (novo)
            f("TIPO_PESSOA_FAVORECIDO")->SetAsString(PessoaDoFavorecido());
        if (indice >= 0 && indice != 2)
            f("CODIGO_FILIAL")->Clear();   // only the administrative cheque keeps its branch
    } else if (nome == QLatin1String("dbFormaLancamentoItau")) {
        if (novo) {
            f("TIPO_PESSOA_FAVORECIDO")->SetAsString(PessoaDoFavorecido());
            f("TIPO_CONTRIBUINTE")->SetAsFloat(2);
            texto("FINALIDADE_DOC", "20");
        }
        // Entries 1 and 6 go without a payee account, so branch, account and their digits are
        // cleared.
        if (indice == 1 || indice == 6)
            semConta();
        // Entry 21 pays by key and entry 22 by QR code. The purpose is then written outside the
        // test for a new row, so a saved row changed to PIX gets it too.
        if (indice == 21 || indice == 22) {
            pix("tbPIX", indice == 22);
            texto("FINALIDADE_DOC", "20");
        }
        // The INSS payment parameter belongs to code "16" alone. This test needs the code already
        // written near the top of the method.
        if (f("MODALIDADE_PAGAMENTO")->AsString() != QLatin1String("16"))
            semCodigoPagamento();
        if (auto* cc = Find<ui::TTabSheet>(QStringLiteral("TabCreditoCCItau")))
            cc->SetTabVisible(false);
    } else if (nome == QLatin1String("dbFormaLancamentoSantander")) {
        semCodigoPagamento();
        // The query prefers the bank saved on this row, then the supplier's own, then that of the
        // supplier's active account with the lowest id. A row not saved yet finds nothing in the
        // first step and so starts from the supplier.
        if (Banco() == 33 && indice > 0) {
            // The payee's own bank back, after the first entry forced Santander's.
            core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_BancoFornecedorSantander"), QStringLiteral(R"(SELECT /*PRG #6018 */ NVL((SELECT M.CODIGO_BANCO_FORNECEDOR FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE M
              WHERE M.ID_TITULO_PAGAR_MODALIDADE = :titulo_modalidade),
           NVL(F.CODIGO_BANCO, (SELECT C.CODIGO_BANCO FROM NORIX_FIN.CONTA_CORRENTE_ENTIDADE C
                                 WHERE C.ID_CONTA_CORRENTE_ENTIDADE = (SELECT MIN(X.ID_CONTA_CORRENTE_ENTIDADE)
                                                                         FROM NORIX_FIN.CONTA_CORRENTE_ENTIDADE X
                                                                        WHERE X.ID_ENTIDADE = F.ID_ENTIDADE AND X.ATIVA = 1)))) CODIGO_BANCO
  FROM NORIX_FIN.TITULO_PAGAR T JOIN NORIX_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR
 WHERE T.SEQUENCIAL_TITULO_PAGAR = :titulo)")));
            q->ParamByName(QStringLiteral("titulo_modalidade"))->SetAsString(f("ID_TITULO_PAGAR_MODALIDADE")->AsString());
            q->ParamByName(QStringLiteral("titulo"))->SetAsString(f("SEQUENCIAL_TITULO_PAGAR")->AsString());
            q->Open();
            // When the title's supplier is not found, the bank on the record is left as it is.
            if (!q->IsEmpty()) {
                f("CODIGO_BANCO_FORNECEDOR")->SetValue(q->Fields(0)->Value());
                f("BANCO_CREDITO")->SetAsString(NomeBanco(q->Fields(0)->Value()));
            }
        }
        if (novo)
            texto("FINALIDADE_DOC", "20");
        if (indice == 0)
            texto("CODIGO_COMPENSACAO", "000");
        if (indice == 1)
            texto("CODIGO_COMPENSACAO", "700");
        if (indice == 3)
            semConta();
        // The test must come before the write below. Once the bank has been set to 33 the notice
        // could no longer appear.
        if (indice == 0) {
            // Compared as the number it is: a payee already at Santander needs no notice.
            if (f("CODIGO_BANCO_FORNECEDOR")->AsFloat() != 33)
                ui::Application->MessageBox(QStringLiteral("Atenção !\n\nÉ necessário que o fornecedor, possua uma conta no Banco "
                                                           "Santander para efetuar o pagamento!!"),
                                            QStringLiteral(".:: Somente Transferência Bancária ::."),
                                            ui::MB_OK | ui::MB_ICONINFORMATION);
            f("CODIGO_BANCO_FORNECEDOR")->SetAsFloat(33);
        }
        // Entries 0, 1, 2, 3 and 8 can carry the title's electronic payment note. For the others
        // the user is only warned, and the chosen form stays.
        const bool permiteObservacao = indice == 0 || indice == 1 || indice == 2 || indice == 3 || indice == 8;
        if (!permiteObservacao
            && !detalhe_->Titulo()->FieldByName(QStringLiteral("OBSERVACAO_PAGFOR"))->AsString().isEmpty())
            ui::MessageDlg(QStringLiteral("Atenção! O Título possui observação Pagamento Eletrônico e a Modalidade selecionada "
                                          "não permite o envio.\nPor Favor verificar."),
                           ui::mtWarning, {ui::mbOK});
    } else if (nome == QLatin1String("DBCBFormaLancamentoBradesco")) {
        if (novo) {
            f("TIPO_PESSOA_FAVORECIDO")->SetAsString(PessoaDoFavorecido());
            f("TIPO_CONTRIBUINTE")->SetAsFloat(2);
            texto("FINALIDADE_DOC", "01");
        }
        if (indice == 2)
            semConta();
        // The order is the reverse of the Itaú list: here the first of the two entries, 17, is the
        // QR code and 18 is the key.
        if (indice == 17 || indice == 18)
            pix("TabPix", indice == 17);
        if (f("MODALIDADE_PAGAMENTO")->AsString() != QLatin1String("16"))
            semCodigoPagamento();
    }
    HabilitaCamposModalidade();
    // The page is shown and selected once more because HabilitaCamposModalidade has just run and
    // may have changed the tabs. This has to stay after that call.
    if (nome == QLatin1String("DBCBFormaLancamentoBradesco") && (indice == 17 || indice == 18))
        if (auto* p = Find<ui::TTabSheet>(QStringLiteral("TabPix"))) {
            p->SetTabVisible(true);
            p->PageControl()->SetActivePage(p);
        }
}

// Creates the option groups and hour edits of the account-credit, DOC, DDA and HSBC pages and
// links them, so that leaving one fills a missing default and leads to the next. It looks up
// several controls by name, so those must have been created earlier.
void TF_Titulo_Pagar_Detalhe_Modalidade::CriaOpcoesDocTed()
{
    // Creates a radio group bound to a column, with each option given as a caption and the value
    // that it stores.
    const auto grupo = [this](ui::TWinControl* pai, const char* nome, const char* legenda, db::TDataSource* fonte,
                              const char* campo, std::initializer_list<std::pair<const char*, const char*>> opcoes, int left,
                              int top, int width, int colunas) {
        auto* g = CriaComponente<ui::TDBRadioGroup>(this, pai, QLatin1String(nome));
        g->SetCaption(QString::fromUtf8(legenda));
        g->SetColumns(colunas);
        for (const auto& [l, v] : opcoes) {
            g->Items()->Add(QString::fromUtf8(l));
            g->Values()->Add(QLatin1String(v));
        }
        // The rows are rounded up to whole ones: 5 options in 3 columns give (5 + 3 - 1) / 3 = 2
        // rows, hence a height of 22 + 18 * 2 = 58.
        g->SetBounds(left, top, width, 22 + 18 * ((int(opcoes.size()) + colunas - 1) / colunas));
        g->SetDataSource(fonte);
        g->SetDataField(QLatin1String(campo));
        return g;
    };
    const auto hora = [this](ui::TWinControl* pai, const char* rotulo, const char* edit, int left, int top) {
        CriaLabel(this, pai, QLatin1String(rotulo), QStringLiteral("Hora Consulta Saldo"), left, top - 16);
        return CriaDBEdit(this, pai, QLatin1String(edit), fonte_, QStringLiteral("HORA_CONSULTA_SALDO"), left, top, 70);
    };
    const std::initializer_list<std::pair<const char*, const char*>> documentos{
        {"01- Nota Fiscal / Fatura", "01"}, {"02 - Fatura", "02"}, {"03 - Nota Fiscal", "03"}, {"04 - Duplicata", "04"},
        {"05 - Outros", "05"}};

    // The account-credit page: the document type, or the balance-check hour of a real-time credit.
    CriaLabel(this, TabSheet_cc, QStringLiteral("Label45"), QStringLiteral("Tipo de Documento"), 530, 4);
    grupo(TabSheet_cc, "AdrockRadioGroup5", "", fonte_, "TIPO_DOCUMENTO", documentos, 530, 20, 230, 1);
    // This edit and its label start hidden, since they share the page with the document type.
    hora(TabSheet_cc, "Label3", "AdrockDBDateTimeEdit1", 8, 112)->SetVisible(false);
    Find<ui::TControl>(QStringLiteral("Label3"))->SetVisible(false);

    // The DOC page: its purposes by the DOC/TED type, the account type, the hour of a TED.
    auto* tipoDoc = Find<ui::TDBRadioGroup>(QStringLiteral("AdrockRadioGroup2"));
    auto* finalidade = grupo(TabSheet_doc, "AdrockRadioGroup3", " Finalidade ", fonte_, "FINALIDADE_DOC",
                             {{"Crédito em Conta Corrente", "1"}, {"Pagamento de Aluguel/Condomínios", "2"},
                              {"Pagamento de Duplicatas/Títulos", "3"}, {"Pagamento de Dividendos", "4"},
                              {"Pagamento de Mensalidades Escolares", "5"}, {"Pagamento de Salários", "6"},
                              {"Pagamento de Fornec/Honor.", "7"}, {"Operações de Câmbio/Fundos/Bolsa Valores", "8"},
                              {"Repasse Arrec./Pagto Tributos", "9"}, {"Transferência Internac. em Reais", "10"},
                              {"DOC/TED para Poupança", "11"}, {"DOC/TED para Depósito Judicial", "12"},
                              {"Pensão Alimentícia", "13"}, {"Restituição de Imposto de Renda", "14"}, {"Outros", "99"}},
                             8, 146, 560, 2);
    // 15 options in two columns make 8 rows, so the height is 18 + 17 * 8 = 154 and the group ends
    // at 146 + 154 = 300, above the account type at 304. The helper's own height of 166 would
    // reach 312 and overlap it.
    finalidade->SetHeight(18 + 17 * 8);   // two columns of its longest option, in rows that leave the account type room
    // The purpose of a DOC between accounts of the same holder is the title's own.
    auto* finalidadeTitulo = grupo(TabSheet_doc, "AdrockRadioGroup4", " Finalidade ",
                                   CriaFonte(this, QStringLiteral("DS_TituloFinalidade"), detalhe_->Titulo()), "FINALIDADE_DOC",
                                   {{"Crédito em Conta Corrente", "1"}, {"DOC para Depósito Judicial", "12"}}, 8, 146, 360, 2);
    finalidadeTitulo->SetVisible(false);
    auto* tipoConta = grupo(TabSheet_doc, "AdrockDBRadioGroup1", " Tipo Conta ", fonte_, "TIPO_CONTA",
                            {{"Conta Corrente Individual", "01"}, {"Conta Poupança Individual", "02"},
                             {"Cota Depósito judicial/Dep. consignação Individual", "03"}, {"Conta Corrente Conjunta", "11"},
                             {"Conta Poupança Conjunta", "12"}, {"Conta depósito judicial/Dep. consignação conjunta", "13"}},
                            8, 304, 620, 2);
    auto* horaDoc = hora(TabSheet_doc, "Label2", "AdrockDBDateTimeEdit4", 340, 116);
    tipoDoc->OnClick = [this, tipoDoc, finalidade, finalidadeTitulo](core::TObject*) {
        const bool mesmaTitularidade = tipoDoc->ItemIndex() == 1;
        finalidade->SetVisible(!mesmaTitularidade);
        finalidadeTitulo->SetVisible(mesmaTitularidade);
    };
    tipoDoc->OnExit = [this, finalidade, finalidadeTitulo](core::TObject*) {
        // The default is set only when the row has no purpose yet, and the focus moves only in
        // that case.
        if (!Editando() || !Campo("FINALIDADE_DOC")->IsNull())
            return;
        Campo("FINALIDADE_DOC")->SetAsFloat(1);
        // The purpose group that is visible depends on the DOC/TED type, so the focus goes to
        // whichever of the two is shown.
        ui::TWinControl* proximo = finalidade->Visible() ? finalidade : finalidadeTitulo;
        if (proximo->CanFocus())
            proximo->SetFocus();
    };
    finalidade->OnExit = [this, tipoConta](core::TObject*) {
        if (!Editando())
            return;
        const QString conta = Campo("TIPO_CONTA")->AsString();
        // "1" and "2" are the account codes of the DDA page, which writes to the same column, and
        // this group has no option for them. They are treated like an empty type and become "01",
        // while the two-digit codes are kept.
        if (!conta.isEmpty() && conta != QLatin1String("1") && conta != QLatin1String("2"))
            return;
        Campo("TIPO_CONTA")->SetAsString(QStringLiteral("01"));
        if (tipoConta->CanFocus())
            tipoConta->SetFocus();
    };
    // The hour of a TED: a DOC/TED type is needed, "C" unless one is given.
    horaDoc->OnExit = [this, tipoDoc](core::TObject*) {
        if (!Editando())
            return;
        const QString tipo = Campo("CAMPO_LIVRE")->AsString();
        // CAMPO_LIVRE holds the type here, and anything other than "C" or "D" counts as not given.
        if (tipo != QLatin1String("C") && tipo != QLatin1String("D"))
            Campo("CAMPO_LIVRE")->SetAsString(QStringLiteral("C"));
        if (tipoDoc->CanFocus())
            tipoDoc->SetFocus();
    };

    // The DDA page: account and document type.
    auto* contaDda = grupo(TabDDA, "cxDBRadioGroup10", "", fonte_, "TIPO_CONTA", {{"1 - Conta Corrente", "1"}, {"2 - Poupança", "2"}},
                           8, 108, 300, 2);
    auto* documentoDda = grupo(TabDDA, "cxDBRadioGroup18", "", fonte_, "TIPO_DOCUMENTO", documentos, 320, 108, 440, 3);
    contaDda->OnExit = [this, documentoDda](core::TObject*) {
        // While the document group is hidden no document type is written, so the row does not get
        // a value the user cannot see.
        if (!Editando() || !documentoDda->Visible())
            return;
        // The default "01" is the first option of the group, and a type already chosen is kept.
        if (Campo("TIPO_DOCUMENTO")->IsNull())
            Campo("TIPO_DOCUMENTO")->SetAsString(QStringLiteral("01"));
        if (documentoDda->CanFocus())
            documentoDda->SetFocus();
    };

    // HSBC: a credit with no purpose pays a supplier (20).
    const auto fornecedores = [this](core::TObject*) {
        if (Editando() && Campo("FINALIDADE_DOC")->IsNull())
            Campo("FINALIDADE_DOC")->SetAsFloat(20);
    };
    // Both controls share one handler, so the default is filled whichever of them is left first.
    // Both must have been created by now.
    Find<ui::TDBRadioGroup>(QStringLiteral("AdrockDBRadioGroup6"))->OnExit = fornecedores;
    Find<ui::TDBEdit>(QStringLiteral("dbeCnpjCpfFavorecidoHSBC"))->OnExit = fornecedores;
}
