#!/usr/bin/env python3
"""A Modbus TCP gateway built from pymodbus alone, in front of a module on a serial line.

Serves Modbus TCP on loopback and forwards each read (functions 03 and 04) and write
(function 06) to the RTU station that the unit id names, through pymodbus's own serial
master. It is a peer that shares no code with this project: what passes through it has been
framed, timed and checked by another library on both sides. Written against the pymodbus 3.0
API that Debian ships. Prints the URL it serves, tcp://127.0.0.1:PORT, as its first line.
"""

import argparse
import asyncio
import logging
import sys

from pymodbus.client import ModbusSerialClient
from pymodbus.datastore import ModbusServerContext
from pymodbus.interfaces import IModbusSlaveContext
from pymodbus.pdu import ExceptionResponse
from pymodbus.server import StartAsyncTcpServer

GATEWAY_TARGET_FAILED = 0x0B
ILLEGAL_ADDRESS = 0x02


class ModuleError(Exception):
    """The module refused a request, or did not answer it."""

    def __init__(self, code):
        super().__init__(f"exception {code:02X}")
        self.code = code


class Forwarder:
    """The serial master, and the module's answer to the request under way."""

    def __init__(self, client):
        self.client = client
        self.refusal = None
        self.held = {}

    def ask(self, response):
        if response.isError():
            code = getattr(response, "exception_code", GATEWAY_TARGET_FAILED)
            raise ModuleError(code)
        return response


class StationContext(IModbusSlaveContext):
    """One RTU station, as pymodbus's server sees a data store."""

    def __init__(self, forwarder, station):
        self.forwarder = forwarder
        self.station = station

    def reset(self):
        pass

    def validate(self, fc_as_hex, address, count=1):
        # A read goes to the module here, so that its refusal of an address becomes the
        # gateway's; the values wait for getValues.
        self.forwarder.refusal = None
        if fc_as_hex not in (3, 4):
            return True
        client = self.forwarder.client
        read = client.read_holding_registers if fc_as_hex == 3 else client.read_input_registers
        try:
            reply = self.forwarder.ask(read(address, count, slave=self.station))
        except ModuleError as error:
            self.forwarder.refusal = error.code
            return error.code != ILLEGAL_ADDRESS and self.fail(error)
        self.forwarder.held[(self.station, address)] = reply.registers
        return True

    def fail(self, error):
        raise error

    def getValues(self, fc_as_hex, address, count=1):
        return self.forwarder.held.pop((self.station, address))[:count]

    def setValues(self, fc_as_hex, address, values):
        client = self.forwarder.client
        try:
            reply = self.forwarder.ask(client.write_register(address, values[0], slave=self.station))
        except ModuleError as error:
            self.forwarder.refusal = error.code
            raise
        # pymodbus reads a written register back for its reply: the module's echo is that reply.
        self.forwarder.held[(self.station, address)] = [reply.value]


class Stations(ModbusServerContext):
    """Every unit id is a station on the line."""

    def __init__(self, forwarder):
        super().__init__(slaves={}, single=False)
        self.forwarder = forwarder

    def slaves(self):
        return list(range(256))

    def __getitem__(self, slave):
        return StationContext(self.forwarder, slave)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--serial", required=True, help="the module's serial device")
    parser.add_argument("--baud", type=int, default=9600)
    parser.add_argument("--port", type=int, default=0, help="the TCP port on 127.0.0.1 (0: any free one)")
    args = parser.parse_args()

    # pymodbus logs every client that leaves as an error.
    logging.getLogger("pymodbus").setLevel(logging.CRITICAL)
    client = ModbusSerialClient(port=args.serial, baudrate=args.baud, timeout=1)
    if not client.connect():
        print(f"modbus-forwarder: cannot open {args.serial}", file=sys.stderr)
        return 1
    forwarder = Forwarder(client)

    def module_exception(response):
        # pymodbus answers any failure of its data store with exception 04: the module's own
        # code, or the gateway's 0B for a module that stayed silent, goes back instead.
        if isinstance(response, ExceptionResponse) and forwarder.refusal is not None:
            response.exception_code = forwarder.refusal
        return response, False

    async def serve():
        server = await StartAsyncTcpServer(
            context=Stations(forwarder),
            address=("127.0.0.1", args.port),
            defer_start=True,
            allow_reuse_address=True,
            response_manipulator=module_exception,
        )
        task = asyncio.create_task(server.serve_forever())
        await server.serving
        port = server.server.sockets[0].getsockname()[1]
        print(f"tcp://127.0.0.1:{port}", flush=True)
        await task

    try:
        asyncio.run(serve())
    except KeyboardInterrupt:
        pass
    finally:
        client.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
