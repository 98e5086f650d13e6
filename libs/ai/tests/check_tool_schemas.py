#!/usr/bin/env python3
"""Checks the edit tool catalogue the program writes: every tool's parameters are a valid JSON
Schema 2020-12 document, and each tool's smallest valid arguments satisfy its schema.

Usage: check_tool_schemas.py <catalogue-dump-program> <smallest-arguments.json>
"""
import json
import subprocess
import sys

import jsonschema


def main() -> int:
    dump, arguments_path = sys.argv[1], sys.argv[2]
    catalogue = json.loads(subprocess.run([dump], check=True, capture_output=True, text=True).stdout)
    with open(arguments_path, encoding="utf-8") as f:
        smallest = json.load(f)
    failures = []
    edit_tools = [tool for tool in catalogue if tool["name"] != "describe_project"]
    if [tool["name"] for tool in edit_tools] != list(smallest):
        failures.append("the catalogue's tools differ from the smallest arguments' tools")
    for tool in catalogue:
        name, parameters = tool["name"], tool["parameters"]
        try:
            jsonschema.Draft202012Validator.check_schema(parameters)
        except jsonschema.exceptions.SchemaError as error:
            failures.append(f"{name}: not a 2020-12 schema: {error.message}")
            continue
        validator = jsonschema.Draft202012Validator(parameters)
        if name in smallest:
            for error in validator.iter_errors(smallest[name]):
                failures.append(f"{name}: smallest arguments refused: {error.message}")
        # an argument the schema refuses: a required member given as null
        for member in parameters.get("required", []):
            refused = dict(smallest.get(name, {}), **{member: None})
            if validator.is_valid(refused):
                failures.append(f"{name}: null accepted for required `{member}`")
    for failure in failures:
        print(failure)
    failed_tools = {failure.split(":")[0] for failure in failures}
    print(f"{len(catalogue) - len(failed_tools & {t['name'] for t in catalogue})} passed, {len(failed_tools)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
