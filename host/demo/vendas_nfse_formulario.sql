-- A company that issues no NF-e (6) prints its invoices on a pre-printed 18 x 18 cm form: its
-- category "VENDA FORMULÁRIO" names the stored layout 1. Notes 9804 and 9805 in typing print from
-- the print panel: norix-host --company 6 --nfse 9804,9805; norix-host --invoice-layouts lists and
-- designs the layouts.
INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, RAMO_ATIVIDADE, UF, ID_PAIS, CGC, CIDADE)
  VALUES (6, 'Comércio Formulário Ltda', 'COM', 'PR', 1, '34.567.891/0001-05', 'LONDRINA');
INSERT INTO NORIX.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('NORIX_DEMO', 6);
INSERT INTO NORIX_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE, IDENTIFICACAO_AMBIENTE_NFE, TIPO_EMISSOR,
  SERIE_DEVOLUCAO_ENTRADA, ESPECIE_DEVOLUCAO_ENTRADA, CONTROLA_NUMERACAO_NOTA) VALUES (6, 0, 2, 2, '1', 'NF', 1);
INSERT INTO NORIX_NFE.PARAMETROS (CODIGO_EMPRESA, EDOC_USUARIO, EDOC_HOST, EDOC_GRUPO, EDOC_DELIMITADOR,
  EDOC_MOTIVOS_CONTINGENCIA, QTD_DIAS_NOTIFICACAO, ATIVA_CONTROLE_EPEC, CONTROLE_EPEC_INTERVALO)
  VALUES (6, 'faturamento', '127.0.0.1', 'formulario', '|', 'Sefaz fora do ar', 50, 0, 0);
INSERT INTO NORIX_FIS.LAYOUT_NOTA_FISCAL (ID_LAYOUT_NOTA_FISCAL, DESCRICAO, LAYOUT)
  VALUES (1, 'Formulário 18 x 18', 'object TReport NotaFormulario
  DataPipeline = ''RBpp_NotaFiscal''
  LeftMargin = 5
  TopMargin = 5
  RightMargin = 5
  BottomMargin = 5
  object TBand Detail
    Height = 168
    NewPageEachRecord = True
    object TLabel Titulo
      Left = 10
      Top = 4
      Width = 100
      Height = 6
      Font = ''Courier New'' 11 Bold
      Caption = ''NOTA FISCAL - SÉRIE 1''
    end
    object TDBText Numero
      Left = 140
      Top = 4
      Width = 30
      Height = 6
      Alignment = Right
      Font = ''Courier New'' 11 Bold
      DataField = ''NUMERO_DOCUMENTO''
    end
    object TDBText Natureza
      Left = 10
      Top = 14
      Width = 100
      Height = 5
      Font = ''Courier New'' 9
      DataField = ''NATUREZA_OPERACAO''
    end
    object TDBText Emissao
      Left = 130
      Top = 14
      Width = 40
      Height = 5
      Alignment = Right
      Font = ''Courier New'' 9
      DataField = ''DATA_EMISSAO''
    end
    object TDBText Destinatario
      Left = 10
      Top = 24
      Width = 120
      Height = 5
      Font = ''Courier New'' 10
      DataField = ''NOME_DEST''
    end
    object TDBText Documento
      Left = 130
      Top = 24
      Width = 40
      Height = 5
      Alignment = Right
      Font = ''Courier New'' 9
      DataField = ''CNPJ_CPF_DEST''
    end
    object TShape Linha
      Left = 10
      Top = 32
      Width = 160
      Height = 2
      Font = ''Arial'' 8
      Shape = HorLine
    end
    object TSubReport Itens
      Left = 10
      Top = 36
      Width = 160
      Height = 5
      Font = ''Courier New'' 9
      DataPipeline = ''RBpp_ItemNota''
      object TBand Detail
        Height = 5
        object TDBText Descricao
          Left = 0
          Top = 0
          Width = 100
          Height = 5
          Font = ''Courier New'' 9
          DataPipeline = ''RBpp_ItemNota''
          DataField = ''DESCRICAO''
        end
        object TDBText Quantidade
          Left = 100
          Top = 0
          Width = 25
          Height = 5
          Alignment = Right
          Font = ''Courier New'' 9
          DataPipeline = ''RBpp_ItemNota''
          DataField = ''QUANTIDADE''
        end
        object TDBText Valor
          Left = 130
          Top = 0
          Width = 30
          Height = 5
          Alignment = Right
          Font = ''Courier New'' 9
          DataPipeline = ''RBpp_ItemNota''
          DataField = ''VALOR_TOTAL''
        end
      end
    end
    object TDBText Total
      Left = 120
      Top = 150
      Width = 50
      Height = 6
      Alignment = Right
      Font = ''Courier New'' 11 Bold
      DataField = ''VALOR_TOTAL''
    end
    object TDBText Extenso
      Left = 10
      Top = 158
      Width = 160
      Height = 5
      Font = ''Courier New'' 8
      DataField = ''VALOR_EXTENSO''
    end
  end
end
');
DROP SEQUENCE NORIX_FIS.SQ_LAYOUT_NOTA_FISCAL;
CREATE SEQUENCE NORIX_FIS.SQ_LAYOUT_NOTA_FISCAL START WITH 2 INCREMENT BY 1 NOCACHE;
INSERT INTO NORIX_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, ATIVA, OPERACAO, ID_LAYOUT_NOTA_FISCAL)
  VALUES (90, 'VENDA FORMULÁRIO', 1, 'S', 1);
INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, FORMA_EMISSAO, CODIGO_EMPRESA, TIPO_DOCUMENTO,
  NUMERO_DOCUMENTO, SERIE, ESPECIE, DATA_EMISSAO, VALOR_TOTAL, NATUREZA_OPERACAO, ID_ENTIDADE_DEST, ID_DESTINATARIO,
  NOME_DEST, NOME_DESTINATARIO, CNPJ_CPF_DEST, USUARIO_CRIACAO, DATA_CRIACAO, ORIGEM)
  SELECT N.ID, 'D', 1, 6, 1, N.NUMERO, '1', 'NF', TRUNC(SYSDATE), N.VALOR, 'VENDA DE MERCADORIA', 900, 900,
         'Metalúrgica Santa Rita Ltda', 'Metalúrgica Santa Rita Ltda', '12345678000190', 'NORIX_DEMO',
         SYSDATE + N.NUMERO / 86400, 'S'
    FROM (SELECT 9804 ID, 1201 NUMERO, 1250 VALOR FROM DUAL UNION ALL SELECT 9805, 1202, 480.5 FROM DUAL) N;
INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, NOTA_SAIDA, SERIE, ESPECIE,
  SITUACAO, CODIGO_CLIENTE, DATA_EMISSAO, VALOR_TOTAL, SEQUENCIAL_CATEGORIA_PEDIDO)
  SELECT N.ID_NOTA_FISCAL - 2510, 6, N.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO, '1', 'NF', 'N', 150, N.DATA_EMISSAO,
         N.VALOR_TOTAL, 90
    FROM NORIX_NFE.NOTA_FISCAL N WHERE N.ID_NOTA_FISCAL IN (9804, 9805);
INSERT INTO NORIX_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_PRODUTO, DESCRICAO, UNIDADE,
  QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL)
  SELECT I.ID, I.NOTA, I.ITEM, I.CODIGO, I.DESCRICAO, 'UN', I.QTD, I.VALOR / I.QTD, I.VALOR
    FROM (SELECT 98041 ID, 9804 NOTA, 1 ITEM, 'P-10' CODIGO, 'Parafuso sextavado 10 mm' DESCRICAO, 500 QTD, 250 VALOR FROM DUAL
          UNION ALL SELECT 98042, 9804, 2, 'P-20', 'Porca autotravante 10 mm', 1000, 1000 FROM DUAL
          UNION ALL SELECT 98051, 9805, 1, 'A-05', 'Arruela lisa 10 mm', 961, 480.5 FROM DUAL) I;
