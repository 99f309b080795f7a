/*
 * Shows the titles of one invoice in a grid that cannot be edited. The constructor only wires
 * query, source and grid; the rows are read in FormShow, and again at each showing.
 * pb_Sequencial_Nota_Entrada must therefore hold the invoice before the window is shown, because
 * the query's BeforeOpen handler copies it at that moment.
 */
#include "payables/U_Titulo_Pagar_Vencimentos_Notas_Entrada.h"

#include "framework/Componentes.h"

TF_Titulo_Pagar_Vencimentos_Notas_Entrada::TF_Titulo_Pagar_Vencimentos_Notas_Entrada(core::TComponent* owner)
    : TF_Single_Form(owner)
{
    SetName(QStringLiteral("F_Titulo_Pagar_Vencimentos_Notas_Entrada"));
    SetCaption(QStringLiteral("Vencimentos da Nota de Entrada"));
    SetClientWidth(860);
    SetClientHeight(320);
    // A due date's link outranks the title's own. If title 10 carries invoice 5 but a due date of
    // invoice 6 names it, NOT EXISTS drops it from 5 and the IN branch lists it under 6. An ORIGEM
    // letter outside the DECODE list comes back null.
    Q_VencimentosNotaEntrada = CriaQuery(this, QStringLiteral("Q_VencimentosNotaEntrada"), QStringLiteral(R"(SELECT /* PRG #7927 */ DECODE(T.ORIGEM, 'M', 'Notas de Entradas', 'T', 'Contatos', 'A', 'Adiantamentos',
       'D', 'Outras Despesas', 'P', 'Previsões', 'C', 'Acadêmico', 'O', 'Conversão', 'L', 'Folha de Pagamento') ORIGEM,
       T.SEQUENCIAL_TITULO_PAGAR, E.CODIGO_ESPECIE, E.DESCRICAO, T.NUMERO_TITULO, T.DATA_EMISSAO, T.DATA_VENCIMENTO,
       T.VALOR, NORIX_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR) VALOR_ABERTO,
       NORIX_FIN.PKG_TITULO_PAGAR.VALOR_PAGO(T.SEQUENCIAL_TITULO_PAGAR) VALOR_LIQUIDADO
  FROM NORIX_FIN.TITULO_PAGAR T
  JOIN NORIX_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO
 WHERE (T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
        AND NOT EXISTS (SELECT 1 FROM NORIX_MAT.VENCIMENTOS_NOTA V
                         WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR))
    OR T.SEQUENCIAL_TITULO_PAGAR IN (SELECT V.SEQUENCIAL_TITULO_PAGAR FROM NORIX_MAT.VENCIMENTOS_NOTA V
                                      WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)
 ORDER BY T.DATA_EMISSAO, T.DATA_VENCIMENTO)"));
    // Bound at each open, since the field still holds 0 while the constructor runs.
    Q_VencimentosNotaEntrada->BeforeOpen = [this](db::TDataSet&) {
        Q_VencimentosNotaEntrada->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetAsInteger(pb_Sequencial_Nota_Entrada);
    };
    // The format groups thousands and keeps two decimals, so 1234.5 is shown with its final zero.
    Q_VencimentosNotaEntrada->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR", "VALOR_ABERTO", "VALOR_LIQUIDADO"})
            d.FieldByName(QLatin1String(c))->DisplayFormat = QStringLiteral(",0.00");
    };
    DS_VencimentosNotaEntrada = CriaFonte(this, QStringLiteral("DS_VencimentosNotaEntrada"), Q_VencimentosNotaEntrada);
    DBGrid1 = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(ui::alClient);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetOptions(DBGrid1->Options() & ~ui::dgEditing);
    DBGrid1->SetDataSource(DS_VencimentosNotaEntrada);
    // Only the first entry spells out std::tuple; the type of the whole list is deduced from it.
    // Titles go through fromUtf8 because some have accents, while field names are plain ASCII.
    for (const auto& [campo, titulo, largura] :
         {std::tuple{"ORIGEM", "Origem", 120}, {"SEQUENCIAL_TITULO_PAGAR", "Chave", 60}, {"CODIGO_ESPECIE", "Espécie", 60},
          {"NUMERO_TITULO", "Número Título", 110}, {"DATA_EMISSAO", "Emissão", 80}, {"DATA_VENCIMENTO", "Vencimento", 80},
          {"VALOR", "Valor", 90}, {"VALOR_ABERTO", "Aberto", 90}, {"VALOR_LIQUIDADO", "Liquidado", 90}})
        CriaColuna(DBGrid1, QLatin1String(campo), QString::fromUtf8(titulo), largura);
}

void TF_Titulo_Pagar_Vencimentos_Notas_Entrada::FormShow(core::TObject* Sender)
{
    TF_Single_Form::FormShow(Sender);
    // Closing first discards the rows of an earlier showing and makes Open run the query with the
    // current invoice.
    Q_VencimentosNotaEntrada->Close();
    Q_VencimentosNotaEntrada->Open();
}
