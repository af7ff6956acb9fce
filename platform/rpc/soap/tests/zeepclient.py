#!/usr/bin/python3
# Reads the endpoint's WSDL with zeep, a standard SOAP client library, calls the
# demonstration service through it and prints what came back, one line per
# check, for the test beside this script to compare.
import base64
import datetime
import sys

import zeep
import zeep.exceptions


def main(wsdl_url):
    client = zeep.Client(wsdl_url)
    service = client.service

    print("Echo:", service.Echo(AText="你好，zeep"))

    r = service.Divide(ANumerator=17, ADenominator=5, ACalls=41)
    print("Divide:", r.Result, r.ARemainder, r.ACalls)

    stamp = datetime.datetime(2026, 12, 12, 11, 56, 24, tzinfo=datetime.timezone.utc)
    item = {"Name": "第一行\r\n第二行", "Count": 7, "Big": 9007199254740993, "Flag": True, "Ratio": 0.5,
            "Stamp": stamp, "Data": b"\x00\x01zeep", "Ansi": "成交客户", "Wide": "wide"}
    r = service.Pack(AOwner="张三", AItems={"item": [item, {"Name": "second"}]})
    basket = r.Result
    first = basket.Items.item[0]
    print("Pack:", r.ACount, basket.Owner, len(basket.Items.item), ",".join(basket.Tags.item))
    print("Item:", repr(first.Name), first.Count, first.Big, first.Flag, first.Ratio,
          first.Stamp.astimezone(datetime.timezone.utc).isoformat(), base64.b64encode(first.Data).decode(), first.Ansi)
    second = basket.Items.item[1]
    print("Second:", second.Name, second.Count, second.Flag)

    print("Ping:", service.Ping())

    try:
        service.Fail(AMsg="账套无效")
        print("Fail: no fault")
    except zeep.exceptions.Fault as fault:
        print("Fault:", fault.message)


if __name__ == "__main__":
    main(sys.argv[1])
