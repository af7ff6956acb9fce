#!/usr/bin/python3
# Reads the WSDLs of LoginService and DataService with zeep, a standard SOAP
# client library, and calls their SOAP operations the way web and mobile
# callers do; prints one line per call for the test beside this script.
import sys

import zeep


def main(base_url):
    login = zeep.Client(base_url + "?service=LoginService&wsdl").service
    print("mbGetAccountList:", login.mbGetAccountList())
    r = login.GetAccountList()
    print("GetAccountList:", r.Result, ",".join(a.AccountName for a in r.AAccountInfos.item))
    r = login.Login(AAccountName="演示账套", AOperID=12, AOperPWD="1", AVersion="1.0.0")
    print("Login:", r.ALoginSuccess, r.AOperInfo.OperID, r.AOperInfo.LogMsg)
    r = login.CheckConnect(AAccountName="无")
    print("CheckConnect:", r.Result, r.AMsg)

    data = zeep.Client(base_url + "?service=DataService&wsdl").service
    print("WebQueryClient:", data.WebQueryClient(aAccountName="演示账套", aClientWhere="{}"))
    print("mbInsertClient:", data.mbInsertClient(aSessionId="{0}", aClientInfos="{}"))


if __name__ == "__main__":
    main(sys.argv[1])
