// The invoice record's rules, as events of the list's Q_Nota_Saida: the defaults of a new invoice,
// the checks and side effects of its save (inside the detail window's save transaction) and what
// goes with it when it is deleted.
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "invoices/standalone/U_Nota_Avulsa.h"
#include "invoices/standalone/U_Nota_Avulsa_Comum.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "platform/ui/db/LookupList.h"

using namespace U_NORIX;
using namespace nota_avulsa;

namespace {


// Shows the message, moves the focus if the control can take it, and aborts. It does not return,
// so the code after a call can rely on the refused condition being absent.
[[noreturn]] void Recusa(const QString& mensagem, ui::TWinControl* foco = nullptr)
{
    ui::MessageDlg(mensagem, ui::mtError, {ui::mbOK});
    if (foco && foco->CanFocus())
        foco->SetFocus();
    core::Abort();
}

} // namespace

// Fills a new row so that it can be numbered and checked before the user has typed much. Values a
// later step depends on are set here, above all the key and the company.
void TF_Nota_Avulsa::Q_Nota_SaidaAfterInsert(db::TDataSet& n)
{
    const auto campo = [&](const char* c) { return n.FieldByName(QLatin1String(c)); };
    campo("ORIGEM")->SetValue(QStringLiteral("M"));
    // The key is drawn at insert, not at save, because the numbering may copy it into NOTA_SAIDA
    // and the save uses it to look the invoice up.
    campo("SEQUENCIAL_NOTA_SAIDA")->SetValue(ProximaSequencia(QStringLiteral("NORIX_MAT.SQ_NOTA_SAIDA")));
    // The server's date is read once and stripped of its time, so issue and exit dates start out
    // equal and do not depend on the station's clock.
    const core::TDateTime hoje = DataHoraServidor().dateOnly();
    campo("DATA_SAIDA")->SetAsDateTime(hoje);
    campo("DATA_EMISSAO")->SetAsDateTime(hoje);
    campo("CODIGO_EMPRESA")->SetValue(EmpresaSelecionada());
    campo("TIPO_FRETE")->SetValue(QStringLiteral("C"));
    campo("FINALIDADE_EMISSAO")->SetValue(QStringLiteral("1"));
    campo("SITUACAO")->Clear();
    campo("SITUACAO_NOTA")->SetValue(QStringLiteral("P"));
    // Zeros rather than nulls: the save refuses a null TOTAL_PRODUTOS, and NOTA_MANUAL at 0 keeps
    // the invoice from being marked as emitted.
    for (const char* c : {"TOTAL_PRODUTOS", "VALOR_TOTAL", "PESO_LIQUIDO", "PESO_BRUTO", "NOTA_MANUAL", "ALIQUOTA_FRETE",
                          "NOTA_PDV", "NFE_PRODUTOR_RURAL"})
        campo(c)->SetValue(0);
    // Without a configured currency the field stays null, and the save then asks the user for one.
    const QVariant moeda = LeConfiguracao(QStringLiteral("MOEDA_NACIONAL"));
    if (!Vazio(moeda))
        campo("CODIGO_INDICE")->SetValue(moeda.toDouble());
}

// Runs the checks from the cheap ones on the row to those that query the database, and takes the
// table lock late so that other stations wait less. A refusal aborts or throws, which stops the
// post. Field values already changed stay in the row, while statements already executed depend on
// the surrounding transaction to be undone.
void TF_Nota_Avulsa::Q_Nota_SaidaBeforePost(db::TDataSet& n)
{
    TF_Nota_Avulsa_Detalhe* d = Detalhe;
    const auto campo = [&](const char* c) { return n.FieldByName(QLatin1String(c)); };
    const bool inserindo = n.State() == db::dsInsert;
    const QVariant chave = campo("SEQUENCIAL_NOTA_SAIDA")->Value();
    const QVariant categoria = campo("SEQUENCIAL_CATEGORIA_PEDIDO")->Value();

    if (campo("DATA_EMISSAO")->IsNull())
        Recusa(QStringLiteral("É necessário informar a Data de Emissão da Nota! Por favor, verifique!"));
    if (campo("DATA_SAIDA")->IsNull())
        Recusa(QStringLiteral("É necessário informar a Data de Saída da Nota! Por favor, verifique!"));
    if (campo("TOTAL_PRODUTOS")->IsNull())
        Recusa(QStringLiteral("É necessário informar o Total dos Produtos! Por favor, verifique!"));
    if (campo("CODIGO_INDICE")->IsNull())
        Recusa(QStringLiteral("É necessário informar a Moeda! Por favor, verifique!"));

    // For vCategoria 1 the series must be a whole number from 920 to 969, both ends included: 919
    // and a series with letters are refused, 920 and 969 pass. An empty series is let through.
    const QString serie = campo("SERIE")->AsString().trimmed();
    if (d->vCategoria == 1 && !serie.isEmpty()) {
        bool numerica = false;
        const int s = serie.toInt(&numerica);
        if (!numerica || s < 920 || s > 969)
            Recusa(QStringLiteral("Série de NF-e Produtor Rural fora do invervalo permitido (920 a 969)! Por favor, "
                                  "verifique configuração nos Parametros Comerciais, aba Faturamento!"),
                   d->DBEdit5);
    }

    // A coupon number of 0 is stored as null, so that having no coupon is recorded in one way.
    if (!campo("NUMERO_CUPOM_FISCAL")->IsNull() && campo("NUMERO_CUPOM_FISCAL")->AsFloat() == 0)
        campo("NUMERO_CUPOM_FISCAL")->Clear();

    // A number that this query finds for the key replaces the one in the row. It must run before
    // numeroMudou is worked out below, since that compares the final number with the old value. An
    // empty or null result leaves the row's number alone.
    Q_buscaNumeroAtual->Close();
    Q_buscaNumeroAtual->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(chave);
    Q_buscaNumeroAtual->Open();
    if (!Q_buscaNumeroAtual->IsEmpty() && !Q_buscaNumeroAtual->Fields(0)->IsNull())
        campo("NOTA_SAIDA")->SetValue(Q_buscaNumeroAtual->Fields(0)->Value());
    Q_buscaNumeroAtual->Close();

    // Activity is tested only on insert or when the category changes, so an older invoice can
    // still be saved after its category was deactivated. The permission tests further down run on
    // every save that gets that far.
    const bool categoriaMudou = inserindo || !ui::SameValue(categoria, campo("SEQUENCIAL_CATEGORIA_PEDIDO")->OldValue());
    if (categoriaMudou && !CategoriaPedidoAtiva(categoria.toDouble())) {
        Foca(d->DBEdit17);
        core::Abort();
    }

    if (d->PainelNotaReferencia->Visible() && Vazio(campo("ID_NOTA_FISCAL_REFERENCIA")->Value())) {
        // The page is brought to the front before the focus is moved, because a control on a
        // hidden page cannot take it.
        d->PageControl1->SetActivePage(d->TabSheet1);
        ui::MessageDlg(QStringLiteral("Nota Referencia deve ser informada."), ui::mtInformation, {ui::mbOK});
        Foca(d->DBEdtNotaRef);
        core::Abort();
    }
    // The coupon fields are required only while their panel is visible, and they are judged by
    // what the edits show rather than by the row.
    if (d->PainelCupomFiscal->Visible()) {
        if (d->DBEdit26->Text().trimmed().isEmpty()) {
            d->PageControl1->SetActivePage(d->TabSheet1);
            ui::MessageDlg(QStringLiteral("ATENÇÃO: É necessário informar o Equipamento ECF. Por favor verifique!"),
                           ui::mtInformation, {ui::mbOK});
            Foca(d->DBEdit26);
            core::Abort();
        }
        if (d->DBEdit25->Text().trimmed().isEmpty()) {
            d->PageControl1->SetActivePage(d->TabSheet1);
            Foca(d->DBEdit25);
            // This refusal carries its message in the exception instead of showing a dialog first,
            // so the focus has to be moved before the throw.
            throw core::Exception(
                QStringLiteral("ATENÇÃO: É necessário informar o Número do Cupom Fiscal. Por favor verifique!"));
        }
        // Text that makes no date (the edit has no mask to refuse it) is no date either.
        if (d->cxDBDateEdit1->Date().value == ui::TcxCustomDateEdit::NullDate) {
            d->PageControl1->SetActivePage(d->TabSheet1);
            ui::MessageDlg(QStringLiteral("ATENÇÃO: É necessário informar a Data de Emissão do Cupom Fiscal. Por favor "
                                          "verifique!"),
                           ui::mtInformation, {ui::mbOK});
            Foca(d->cxDBDateEdit1);
            core::Abort();
        }
    }

    // A blocked customer stops operation V only; other operations go through without this query.
    if (campo("OPERACAO")->AsString() == QLatin1String("V"))
        RecusaClienteBloqueado(campo("CODIGO_CLIENTE")->Value());

    // With the reference panel visible, a purpose already chosen is kept and a blank one becomes
    // 2. Otherwise the field is overwritten with 3 or 1 on each save, so a value left from a time
    // when the panel was visible does not survive.
    if (d->PainelNotaReferencia->Visible()) {
        if (Vazio(campo("FINALIDADE_EMISSAO")->Value()))
            campo("FINALIDADE_EMISSAO")->SetValue(QStringLiteral("2"));
    } else {
        campo("FINALIDADE_EMISSAO")->SetValue(d->NFE_transferencia_icms == 1 ? QStringLiteral("3") : QStringLiteral("1"));
    }

    // The internal key of the payment terms is looked up again from the code on each save, so the
    // two cannot drift apart when the user changes the code.
    campo("SEQUENCIAL_CONDICAO_PAGAMENTO")->SetValue(
        BuscaValorCampo(QStringLiteral("norix_ven.condicao_pagamento"), QStringLiteral("sequencial_condicao_pagamento"),
                        QStringLiteral("codigo_condicao_pagamento"), QString(),
                        campo("CODIGO_CONDICAO_PAGAMENTO")->AsString()));

    // The order number is resolved to its keys within the invoice's company, so the same number in
    // another company does not match. With the number blank, both links are cleared; otherwise an
    // emptied field would leave the invoice tied to its former order.
    if (!campo("NUMERO_PEDIDO")->AsString().trimmed().isEmpty()) {
        auto q = Comando(QStringLiteral("SELECT /*PRG #4486*/ SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO FROM NORIX_VEN.PEDIDO\n"
                                         " WHERE NUMERO_PEDIDO = :PEDIDO AND CODIGO_EMPRESA = :EMPRESA"));
        q->ParamByName(QStringLiteral("PEDIDO"))->SetValue(campo("NUMERO_PEDIDO")->AsString().trimmed());
        q->ParamByName(QStringLiteral("EMPRESA"))->SetValue(campo("CODIGO_EMPRESA")->Value());
        q->Open();
        if (q->IsEmpty())
            Recusa(QStringLiteral("Pedido inexistente!"));
        campo("SEQUENCIAL_PEDIDO")->SetValue(q->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->Value());
        campo("SEQUENCIAL_ROMANEIO")->SetValue(q->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->Value());
    } else {
        campo("SEQUENCIAL_PEDIDO")->Clear();
        campo("SEQUENCIAL_ROMANEIO")->Clear();
    }

    // The state comes from the rural property through its postal code. The outer joins still
    // return a row when the property has no code or city, with the state null; no property row
    // gives null as well, so a former state does not linger.
    const QString metodo = LeConfiguracao(QStringLiteral("CALCULO_FATURAMENTO")).toString();
    if ((metodo == QLatin1String("METODO_C") || metodo == QLatin1String("METODO_F"))
        && !d->DBEdit13->Text().trimmed().isEmpty()) {
        auto q = Comando(QStringLiteral(R"(SELECT /*PRG #4486*/ CI.UF
  FROM NORIX_PEC.PROPRIEDADE_RURAL P
  JOIN NORIX_VEN.ENTIDADE E ON E.ID_ENTIDADE = P.ID_ENTIDADE
  LEFT JOIN NORIX_FIN.CEP CE ON CE.CEP = P.CEP
  LEFT JOIN NORIX_FIN.CIDADE CI ON CI.CODIGO_CIDADE = CE.CODIGO_CIDADE
 WHERE P.ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL)"));
        q->ParamByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))->SetValue(campo("ID_PROPRIEDADE_RURAL")->Value());
        q->Open();
        campo("UF")->SetValue(q->IsEmpty() ? QVariant() : q->Fields(0)->Value());
    }

    // A changed total makes the receivable titles obsolete: going from 100 to 120 removes them,
    // saving again at 120 does not. An insert is left out, as it has no old value to compare. The
    // call throws if the titles may not be removed, and that stops the save.
    if (!inserindo && !ui::SameValue(campo("VALOR_TOTAL")->Value(), campo("VALOR_TOTAL")->OldValue()))
        RemoveTitulosDaNota(chave);

    // An empty category skips this test and is caught by the count below. The lookup is kept apart
    // from that count so that the user gets a message naming this cause.
    if (!categoria.isNull()
        && BuscaValorCampo(QStringLiteral("NORIX_VEN.CATEGORIA_PEDIDO"), QStringLiteral("PERMITE_NOTA_AVULSA"),
                           QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), QString(), categoria)
               .toInt() != 1)
        Recusa(QStringLiteral("Categoria informada não permite fazer nota avulsa."));

    // Two stations numbering at once would both find a number free: whoever takes a number holds
    // both invoice tables until the save ends, in every numbering mode, and checks it under the lock.
    const bool numeroMudou = inserindo || !ui::SameValue(campo("NOTA_SAIDA")->Value(), campo("NOTA_SAIDA")->OldValue())
                             || !ui::SameValue(campo("ESPECIE")->Value(), campo("ESPECIE")->OldValue())
                             || !ui::SameValue(campo("SERIE")->Value(), campo("SERIE")->OldValue());
    // Edits that leave number, species and series alone take no lock, so they do not hold up other
    // stations. The flag is kept for the check at the end, because lock and check must go
    // together.
    if (numeroMudou) {
        // Oracle holds the table lock until the transaction commits or rolls back, not merely
        // until the block ends. Other sessions can still read the tables but cannot write to them
        // meanwhile.
        auto q = Comando(QStringLiteral(
            "BEGIN lock table /*PRG #4486*/ norix_mat.nota_saida, norix_mat.nota_entrada in exclusive mode; END;"));
        q->ExecSQL();
    }

    {
        // A category with PERMISSAO_EMPRESA null or 0 serves all companies. With 1 it needs a row
        // for this company: if the row exists for company 2 alone, an invoice of company 5 counts
        // 0 and is refused. Another value finds nothing.
        auto q = Comando(QStringLiteral(R"(SELECT /*PRG #4486*/ COUNT(1) FROM NORIX_VEN.CATEGORIA_PEDIDO C
 WHERE C.SEQUENCIAL_CATEGORIA_PEDIDO = :CATEGORIA
   AND NVL(C.PERMITE_NOTA_AVULSA, 0) = 1
   AND (NVL(C.PERMISSAO_EMPRESA, 0) = 0
        OR (C.PERMISSAO_EMPRESA = 1
            AND EXISTS (SELECT 1 FROM NORIX_VEN.CATEGORIA_PEDIDO_EMPRESA CE
                         WHERE CE.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO
                           AND CE.CODIGO_EMPRESA = :EMPRESA))))"));
        // Zero takes the place of a null category, so the comparison has a number to work with and
        // the count is expected to come back as 0.
        q->ParamByName(QStringLiteral("CATEGORIA"))->SetValue(categoria.isNull() ? QVariant(0) : categoria);
        q->ParamByName(QStringLiteral("EMPRESA"))->SetValue(campo("CODIGO_EMPRESA")->Value());
        q->Open();
        if (q->Fields(0)->AsInteger() == 0)
            Recusa(QStringLiteral("Categoria não encontrada ou não permitida para a Empresa da Nota!"));
    }

    // The port is demanded only while the shipping panel is visible, and not for an invoice whose
    // SITUACAO is F.
    if (d->pnlEmbarque->Visible() && campo("SEQUENCIAL_PORTO")->IsNull() && campo("SITUACAO")->AsString() != QLatin1String("F"))
        Recusa(QStringLiteral("Categoria informada define que se trata de uma nota de Exportação, portanto é obrigatório "
                              "informar o Porto Embarque da aba transportes! Por favor verifique!"));

    // A code of 0 is treated as no customer. Otherwise the activity is judged on the entity behind
    // the customer, since that is where it is kept, so the customer must first be resolved to its
    // entity.
    if (!campo("CODIGO_CLIENTE")->IsNull() && campo("CODIGO_CLIENTE")->AsFloat() != 0) {
        const QVariant entidade = BuscaValorCampo(QStringLiteral("NORIX_FIN.CLIENTE"), QStringLiteral("ID_ENTIDADE"),
                                                  QStringLiteral("CODIGO_CLIENTE"), QString(),
                                                  campo("CODIGO_CLIENTE")->Value());
        if (EntidadeAtiva(entidade.toDouble()) == 0)
            Recusa(QStringLiteral("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de "
                                  "Entidades! "));
    }
    // The carrier follows the same path through its entity, and an invoice without one, null or 0,
    // is not checked.
    if (!campo("SEQUENCIAL_TRANSPORTADORA")->IsNull() && campo("SEQUENCIAL_TRANSPORTADORA")->AsFloat() != 0) {
        const QVariant entidade = BuscaValorCampo(QStringLiteral("NORIX_VEN.TRANSPORTADORA"), QStringLiteral("ID_ENTIDADE"),
                                                  QStringLiteral("SEQUENCIAL_TRANSPORTADORA"), QString(),
                                                  campo("SEQUENCIAL_TRANSPORTADORA")->Value());
        if (EntidadeAtiva(entidade.toDouble()) == 0)
            Recusa(QStringLiteral("Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de "
                                  "Entidades! "));
    }

    // Runs after the other refusals because it may number the invoice anew and so rewrite species,
    // series and number. Placed before the lock, its answer could be outdated by another station's
    // save.
    if (numeroMudou)
        VerificaNumeroUtilizado();

    // An invoice printed by hand is emitted once saved, in the same transaction as its save.
    if (campo("NOTA_MANUAL")->AsInteger() == 1) {
        // Both status fields change together. The values are written to the row before it is
        // posted, so no second update is needed.
        campo("SITUACAO")->SetValue(QStringLiteral("I"));
        campo("SITUACAO_NOTA")->SetValue(QStringLiteral("I"));
    }
}

// Looks the customer up and aborts if the first column is B. A customer for whom the query finds
// nothing is let through.
void TF_Nota_Avulsa::RecusaClienteBloqueado(const QVariant& cliente)
{
    Q_VerificaCliente->Close();
    Q_VerificaCliente->ParamByName(QStringLiteral("CODIGO_CLIENTE"))->SetValue(cliente);
    Q_VerificaCliente->Open();
    // The answer is copied out before the query is closed, so that it is not left open while the
    // message waits for the user.
    const bool bloqueado = !Q_VerificaCliente->IsEmpty() && Q_VerificaCliente->Fields(0)->AsString() == QLatin1String("B");
    Q_VerificaCliente->Close();
    if (bloqueado) {
        ui::Application->MessageBox(QStringLiteral("Não é possível realizar esta operação com um cliente bloqueado."),
                                    QStringLiteral("Cliente bloqueado"), ui::MB_OK | ui::MB_ICONERROR);
        core::Abort();
    }
}

// Tells whether another invoice of the company, sent or received, already has this number with the
// same species and series. A null number counts as unused, so an invoice can be saved before it is
// numbered.
bool TF_Nota_Avulsa::NumeroUtilizado()
{
    const auto campo = [&](const char* c) { return Q_Nota_Saida->FieldByName(QLatin1String(c)); };
    if (campo("NOTA_SAIDA")->IsNull())
        return false;
    // The NVL on both sides lets two missing species or series match, since in SQL null does not
    // equal null. Species is compared without regard to case, series exactly. The invoice's own
    // key is left out on the outgoing side; otherwise each saved invoice would collide with
    // itself.
    auto q = Comando(QStringLiteral(R"(SELECT /*PRG #4486*/ COUNT(1) FROM (
  SELECT 1 FROM NORIX_MAT.NOTA_SAIDA S
   WHERE S.CODIGO_EMPRESA = :EMPRESA AND S.NOTA_SAIDA = :NUMERO
     AND UPPER(NVL(S.ESPECIE, ' ')) = UPPER(NVL(:ESPECIE, ' ')) AND NVL(S.SERIE, ' ') = NVL(:SERIE, ' ')
     AND S.SEQUENCIAL_NOTA_SAIDA <> :SEQUENCIAL_NOTA_SAIDA
  UNION ALL
  SELECT 1 FROM NORIX_MAT.NOTA_ENTRADA E
   WHERE E.CODIGO_EMPRESA = :EMPRESA AND E.NOTA_ENTRADA = :NUMERO AND E.ORIGEM IN ('D', 'F')
     AND UPPER(NVL(E.ESPECIE, ' ')) = UPPER(NVL(:ESPECIE, ' ')) AND NVL(E.SERIE, ' ') = NVL(:SERIE, ' ')))"));
    q->ParamByName(QStringLiteral("EMPRESA"))->SetValue(campo("CODIGO_EMPRESA")->Value());
    q->ParamByName(QStringLiteral("NUMERO"))->SetValue(campo("NOTA_SAIDA")->Value());
    q->ParamByName(QStringLiteral("ESPECIE"))->SetValue(campo("ESPECIE")->AsString());
    q->ParamByName(QStringLiteral("SERIE"))->SetValue(campo("SERIE")->AsString());
    q->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(campo("SEQUENCIAL_NOTA_SAIDA")->Value());
    q->Open();
    return q->Fields(0)->AsInteger() > 0;
}

// At most one new number is tried. If 500 is taken and numbering is automatic, the category gives,
// say, 501 and the test runs again; if that is taken too, vez is 1 and the save is refused.
// Without this limit, a numbering source that keeps giving the same number would loop for ever.
void TF_Nota_Avulsa::VerificaNumeroUtilizado()
{
    // The numbering reads the highest number without reserving it: another station may have saved
    // the number this invoice was given. A number the system gives is given again, under the lock;
    // one the user types is refused, named.
    for (int vez = 0; NumeroUtilizado(); ++vez) {
        const auto campo = [&](const char* c) { return Q_Nota_Saida->FieldByName(QLatin1String(c)); };
        if (!Detalhe->NumeracaoAutomatica() || vez > 0)
            Recusa(QStringLiteral("O número %1 da espécie %2 e série %3 já foi utilizado em outra nota da empresa! Por "
                                  "favor, verifique!")
                       .arg(campo("NOTA_SAIDA")->AsString(), campo("ESPECIE")->AsString(), campo("SERIE")->AsString()),
                   Detalhe->DBEdit2);
        NumeraPelaCategoria();
    }
}

// Chooses the numbering rule from the category's flag. A missing category or a null flag converts
// to 0 and so follows the fiscal rule. Either way the species, series and number of the current
// row are rewritten, not just the number.
void TF_Nota_Avulsa::NumeraPelaCategoria()
{
    if (BuscaValorCampo(QStringLiteral("NORIX_VEN.CATEGORIA_PEDIDO"), QStringLiteral("GERA_DOC_SEM_VALIDADE_FISCAL"),
                        QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), QString(),
                        Q_Nota_Saida->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"))->Value())
            .toInt() == 1)
        ValidarCategoria_SemValidacao();
    else
        ValidarCategoria_ComValidacao();
}

// Checks for paid titles first, then deals with the instructions of each title, then deletes. An
// exception in the loop can come after automatic instructions of earlier titles were deleted, so
// this must run inside a transaction that the caller rolls back on error.
void TF_Nota_Avulsa::RemoveTitulosDaNota(const QVariant& chave)
{
    auto baixados = Comando(QStringLiteral("SELECT /*PRG #4486*/ COUNT(1) FROM NORIX_FIN.TITULO_RECEBER\n"
                                            " WHERE SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA AND DATA_BAIXA IS NOT NULL"));
    baixados->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(chave);
    baixados->Open();
    // One settled title is enough to keep the whole set, since the titles of an invoice are
    // removed together.
    if (baixados->Fields(0)->AsInteger() > 0)
        throw core::Exception(QStringLiteral("A Atualização do valor do Titulo não será permitida, pois existem títulos "
                                             "Baixados para esta Nota"));
    // This is the detail window's own dataset, not a private query: the loop moves its cursor and
    // leaves it at the end.
    db::TQuery* titulos = Detalhe->Q_Titulo_Receber;
    // Both commands are created once and reused for each title with a new parameter value.
    // Instructions of origin M block the removal, while those of origin A are deleted along the
    // way.
    auto manuais = Comando(QStringLiteral("SELECT /*PRG #4486*/ COUNT(1) FROM NORIX_FIN.INSTRUCAO_TITULO\n"
                                           " WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO AND ORIGEM = 'M'"));
    auto automaticas = Comando(QStringLiteral("DELETE /*PRG #4486*/ FROM NORIX_FIN.INSTRUCAO_TITULO\n"
                                               " WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO AND ORIGEM = 'A'"));
    if (titulos->Active()) {
        for (titulos->First(); !titulos->Eof(); titulos->Next()) {
            const QVariant titulo = titulos->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->Value();
            // The count is closed before its parameter changes, so that Open runs it again for the
            // next title.
            manuais->Close();
            manuais->ParamByName(QStringLiteral("TITULO"))->SetValue(titulo);
            manuais->Open();
            if (manuais->Fields(0)->AsInteger() > 0)
                throw core::Exception(QStringLiteral("A Atualização do valor do Titulo não será permitida, pois existem "
                                                     "instruções cadastras para este Título"));
            automaticas->ParamByName(QStringLiteral("TITULO"))->SetValue(titulo);
            automaticas->ExecSQL();
        }
    }
    // The relation rows go with their titles: a relation left behind would name a title that is gone.
    auto exclui = Comando(QStringLiteral(R"(BEGIN
  DELETE /*PRG #4486*/ FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER
   WHERE SEQUENCIAL_TITULO_RECEBER IN (SELECT T.SEQUENCIAL_TITULO_RECEBER FROM NORIX_FIN.TITULO_RECEBER T
                                        WHERE T.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA);
  DELETE /*PRG #4486*/ FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA;
END;)"));
    // The relation rows must be deleted first, because they are found through the titles: once the
    // titles were gone, the inner query would return nothing.
    exclui->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(chave);
    exclui->ExecSQL();
}

// Here the titles are reached through the relation rows, so the order is the reverse of that in
// RemoveTitulosDaNota: titles first, relations second. Swapping the two statements would leave the
// titles behind. Settled titles are not checked on this path.
void TF_Nota_Avulsa::Q_Nota_SaidaBeforeDelete(db::TDataSet& n)
{
    auto exclui = Comando(QStringLiteral(R"(BEGIN
  DELETE /*PRG #4486*/ FROM NORIX_FIN.TITULO_RECEBER
   WHERE SEQUENCIAL_TITULO_RECEBER IN (SELECT R.SEQUENCIAL_TITULO_RECEBER FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R
                                        WHERE R.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA);
  DELETE /*PRG #4486*/ FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA;
END;)"));
    exclui->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(n.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value());
    exclui->ExecSQL();
}
